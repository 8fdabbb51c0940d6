#include "engine/jpeg_encoder.h"

#include "engine/jpeg_coefficient_arrays.h"
#include "engine/jpeg_quant_tables.h"
#include "engine/jpeg_scan_writer.h"
#include "engine/jpeg_trellis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

constexpr unsigned maxDimension = 65500;
// One MCU row in this many goes into the sample that ranks the scan scripts.
constexpr unsigned sampleSpacing = 8;

// Between the two passes the coefficient arrays hold each DCT coefficient in fixed point, so the
// transform runs once without a float copy of the picture. Samples shifted by -128 bound every
// orthonormal coefficient by 1024, and 1024 * 16 fits a JCOEF.
constexpr float fixedScale = 16.0f;

// Rounds half away from zero without a branch on the sign, which no predictor guesses here.
JCOEF toFixed(float coefficient)
{
    const float scaled = std::clamp(coefficient * fixedScale, -32767.0f, 32767.0f);
    return static_cast<JCOEF>(scaled + std::copysign(0.5f, scaled));
}

// How the trellis weighs error against bits: lambda is the price in bits of one squared
// quantiser step of error in a flat block; tilt 2 measures error in each coefficient's own steps,
// 0 in grey levels alike for every frequency; maskSigma is the standard deviation (grey levels)
// at which a busy block pays half the price; erosion how much the calmest neighbour decides
// instead of the block itself.
struct Tuning
{
    float lambda = 19.0f;
    float tilt = 2.0f;
    float maskSigma = 55.0f;
    float erosion = 0.5f;
};

// Variance of the samples of each luma block, from its AC energy (the DCT is orthonormal).
struct BlockActivity
{
    unsigned wide = 0;
    unsigned high = 0;
    std::vector<float> variance;

    float at(unsigned x, unsigned y) const
    {
        return variance[static_cast<std::size_t>(y) * wide + x];
    }
};

float acEnergy(const float* dct)
{
    float sum = 0.0f;
    for (int k = 1; k < 64; ++k) {
        sum += dct[k] * dct[k];
    }
    return sum / 64.0f;
}

std::int16_t dcIndex(float coefficient, std::uint16_t step)
{
    return static_cast<std::int16_t>(std::lround(coefficient / static_cast<float>(step)));
}

// The variance error is weighed against near a block: its own mixed with the calmest of its
// neighbours, since error next to a flat area shows there even when the block itself is busy.
std::vector<float> maskingVariance(const BlockActivity& activity, float erosion)
{
    std::vector<float> result(activity.variance.size());
    for (unsigned y = 0; y < activity.high; ++y) {
        for (unsigned x = 0; x < activity.wide; ++x) {
            float calmest = activity.at(x, y);
            for (unsigned ny = y > 0 ? y - 1 : 0; ny <= std::min(y + 1, activity.high - 1); ++ny) {
                for (unsigned nx = x > 0 ? x - 1 : 0; nx <= std::min(x + 1, activity.wide - 1);
                     ++nx) {
                    calmest = std::min(calmest, activity.at(nx, ny));
                }
            }
            result[static_cast<std::size_t>(y) * activity.wide + x] =
                (1.0f - erosion) * activity.at(x, y) + erosion * calmest;
        }
    }
    return result;
}

class Encoder
{
public:
    Encoder(const JpegSamples& samples, int quality)
        : m_samples(samples), m_subsampled(samples.channels == 3 && quality < 90 &&
                                           !needsFullColourResolution(samples)),
          m_rows(samples, m_subsampled), m_tables(jpegQuantTables(quality))
    {
        for (int c = 0; c < m_rows.components(); ++c) {
            m_wide[c] = m_rows.blocksWide(c);
            m_high[c] = m_rows.blocksHigh(c);
        }
        for (int t = 0; t < 2; ++t) {
            float reference = 0.0f;
            for (int k = 1; k < 64; ++k) {
                reference += std::log(static_cast<float>(m_tables[t][k]));
            }
            reference = std::exp(reference / 63.0f);
            for (int k = 0; k < 64; ++k) {
                const float step = m_tables[t][k];
                m_weights[t][k] = 1.0f / (std::pow(step, m_tuning.tilt) *
                                          std::pow(reference, 2.0f - m_tuning.tilt));
            }
        }
    }

    std::string encode(const JpegDensity& density)
    {
        JpegCoefficientArrays arrays(m_rows.components(), m_wide.data(), m_high.data(),
                                     m_subsampled ? 2 : 1);
        gatherStatistics(arrays);
        quantise(arrays);
        JpegFrameLayout layout;
        layout.width = m_samples.width;
        layout.height = m_samples.height;
        layout.components = m_rows.components();
        layout.lumaSampling = m_subsampled ? 2 : 1;
        layout.quantTables = m_tables;
        layout.densityUnit = density.unit;
        layout.xDensity = density.x;
        layout.yDensity = density.y;
        JpegCoefficientSet set;
        set.arrays = arrays.arrays();
        set.layout = &layout;
        const unsigned mcuRows = m_high[0] / layout.lumaSampling;
        if (mcuRows < 2 * sampleSpacing) {
            return writeSmallestJpeg(set);
        }
        // Every few MCU rows rank the scan scripts at a fraction of the cost of writing each.
        const unsigned sampleRows = mcuRows / sampleSpacing;
        std::array<unsigned, 3> sampleHigh{};
        for (int c = 0; c < m_rows.components(); ++c) {
            sampleHigh[c] = sampleRows * (c == 0 ? layout.lumaSampling : 1);
        }
        JpegCoefficientArrays sampleArrays(m_rows.components(), m_wide.data(), sampleHigh.data(),
                                           layout.lumaSampling);
        for (int c = 0; c < m_rows.components(); ++c) {
            const unsigned factor = c == 0 ? layout.lumaSampling : 1;
            for (unsigned row = 0; row < sampleHigh[c]; ++row) {
                const unsigned from = (row / factor) * sampleSpacing * factor + row % factor;
                std::memcpy(sampleArrays.row(c, row), arrays.row(c, from),
                            m_wide[c] * sizeof(JBLOCK));
            }
        }
        JpegFrameLayout sampleLayout = layout;
        sampleLayout.height = sampleRows * 8 * layout.lumaSampling;
        JpegCoefficientSet sample;
        sample.arrays = sampleArrays.arrays();
        sample.layout = &sampleLayout;
        return writeSmallestJpeg(set, &sample);
    }

private:
    int tableOf(int component) const { return component == 0 ? 0 : 1; }

    // Plain rounding gives the symbol statistics the trellis prices its choices with, and the
    // luma activity its weights come from; the coefficients are kept in the arrays in fixed point.
    void gatherStatistics(JpegCoefficientArrays& arrays)
    {
        std::array<SymbolCounts, 2> counts{};
        BlockActivity activity;
        activity.wide = m_wide[0];
        activity.high = m_high[0];
        activity.variance.resize(static_cast<std::size_t>(activity.wide) * activity.high);
        std::vector<float> dct;
        std::int16_t indices[64];
        for (int c = 0; c < m_rows.components(); ++c) {
            const JpegQuantTable& table = m_tables[tableOf(c)];
            for (unsigned row = 0; row < m_high[c]; ++row) {
                m_rows.transformRow(c, row, dct);
                JBLOCKROW kept = arrays.row(c, row);
                for (unsigned b = 0; b < m_wide[c]; ++b) {
                    const float* block = dct.data() + b * 64;
                    for (int k = 0; k < 64; ++k) {
                        kept[b][k] = toFixed(block[k]);
                    }
                    if (c == 0) {
                        activity.variance[static_cast<std::size_t>(row) * activity.wide + b] =
                            acEnergy(block);
                    }
                    roundAcCoefficients(block, table.data(), indices);
                    countAcSymbols(indices, counts[tableOf(c)]);
                }
            }
        }
        for (int t = 0; t < 2; ++t) {
            m_rates[t].symbolBits = huffmanCodeLengths(counts[t]);
        }
        m_masking = maskingVariance(activity, m_tuning.erosion);
    }

    // Error weight of a block: error in flat surroundings costs more than in busy ones.
    float blockLambda(int component, unsigned x, unsigned y) const
    {
        float variance = 0.0f;
        if (component == 0 || !m_subsampled) {
            variance = m_masking[static_cast<std::size_t>(y) * m_wide[0] + x];
        } else {
            variance = std::numeric_limits<float>::max();
            for (unsigned ly = 2 * y; ly <= std::min(2 * y + 1, m_high[0] - 1); ++ly) {
                for (unsigned lx = 2 * x; lx <= std::min(2 * x + 1, m_wide[0] - 1); ++lx) {
                    variance = std::min(variance,
                                        m_masking[static_cast<std::size_t>(ly) * m_wide[0] + lx]);
                }
            }
        }
        const float sigma2 = m_tuning.maskSigma * m_tuning.maskSigma;
        return m_tuning.lambda * sigma2 / (sigma2 + variance);
    }

    // Indices of one block from its fixed-point coefficients; out may be the block itself.
    void quantiseBlock(int component, unsigned x, unsigned y, const JCOEF* fixed, JCOEF* out) const
    {
        const int t = tableOf(component);
        const JpegQuantTable& table = m_tables[t];
        float block[64];
        for (int k = 0; k < 64; ++k) {
            block[k] = static_cast<float>(fixed[k]) / fixedScale;
        }
        out[0] = dcIndex(block[0], table[0]);
        const float lambda = blockLambda(component, x, y);
        float weights[64];
        for (int k = 0; k < 64; ++k) {
            weights[k] = lambda * m_weights[t][k];
        }
        trellisQuantiseAc(block, table.data(), weights, m_rates[t], out);
    }

    // Replaces each block's fixed-point coefficients with its chosen indices.
    void quantise(JpegCoefficientArrays& arrays)
    {
        for (int c = 0; c < m_rows.components(); ++c) {
            for (unsigned row = 0; row < m_high[c]; ++row) {
                JBLOCKROW blocks = arrays.row(c, row);
                for (unsigned b = 0; b < m_wide[c]; ++b) {
                    quantiseBlock(c, b, row, blocks[b], blocks[b]);
                }
            }
        }
    }

    JpegSamples m_samples;
    bool m_subsampled;
    JpegBlockRows m_rows;
    std::array<JpegQuantTable, 2> m_tables;
    Tuning m_tuning;
    std::array<unsigned, 3> m_wide{};
    std::array<unsigned, 3> m_high{};
    std::array<std::array<float, 64>, 2> m_weights{};
    std::array<AcRate, 2> m_rates{};
    std::vector<float> m_masking;
};

} // namespace

std::string encodeJpegSamples(const JpegSamples& samples, int quality, const JpegDensity& density)
{
    if (samples.width == 0 || samples.height == 0 || samples.width > maxDimension ||
        samples.height > maxDimension) {
        throw std::runtime_error("a JPEG cannot hold a picture of this size");
    }
    Encoder encoder(samples, std::clamp(quality, 1, 100));
    return encoder.encode(density);
}
