/*
 * Derives both encoder qualities from a level, scaling the base values by a factor that falls from
 * 1 at level 0 to 0 at level 100.
 */
#include "engine/compression_settings.h"

#include <algorithm>

namespace {

void applyFactor(CompressionSettings& settings, double x)
{
    // Level 5 gives 66 for both qualities. At level 99, 65 * 0.01 is below 1, so encodeQuality
    // stays at 1 while paletteQuality drops to 0.
    settings.encodeQuality =
        settings.baseLow * x >= 1.0 ? static_cast<int>(settings.baseHigh * x) : 1;
    settings.paletteQuality = static_cast<int>(settings.baseHigh * x);
}

} // namespace

void CompressionSettings::setBatchLevel(int level)
{
    this->level = std::clamp(level, 0, 100);
    applyFactor(*this, 1.0 - this->level * 0.01);
}

CompressionSettings CompressionSettings::forBatch(int level)
{
    CompressionSettings settings;
    settings.setBatchLevel(level);
    return settings;
}
