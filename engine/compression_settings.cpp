#include "engine/compression_settings.h"

#include <algorithm>

namespace {

void applyFactor(CompressionSettings& settings, double x)
{
    settings.encodeQuality =
        settings.baseLow * x >= 1.0 ? static_cast<int>(settings.baseHigh * x) : 1;
    settings.paletteQuality = static_cast<int>(settings.baseHigh * x);
}

} // namespace

void CompressionSettings::setBatchLevel(int level)
{
    // The two variants differ on purpose (levels 70, 80 and 90); keep their arithmetic apart.
    applyFactor(*this, 1.0 - std::clamp(level, 0, 100) * 0.01);
}

void CompressionSettings::setEstimateLevel(int level)
{
    applyFactor(*this, (100 - std::clamp(level, 0, 100)) / 100.0);
}

CompressionSettings CompressionSettings::forBatch(int level)
{
    CompressionSettings settings;
    settings.setBatchLevel(level);
    return settings;
}

CompressionSettings CompressionSettings::forEstimate(int level)
{
    CompressionSettings settings;
    settings.setEstimateLevel(level);
    return settings;
}
