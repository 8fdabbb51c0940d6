/*
 * Turns interleaved 8-bit RGB or grey samples into the DCT coefficients of one block row of one
 * component at a time, and judges whether colour can be stored at half resolution. A row first
 * becomes a band of eight float lines, converted to luma or chroma, averaged when subsampled and
 * padded to whole blocks, and the band is then transformed block by block. The sampling factor
 * fixed at construction governs every size. Each call reads the caller's samples afresh, so rows
 * can be asked for in any order, but those samples must outlive the object. The colour test uses
 * the same chroma formula as the transform.
 */
#include "engine/jpeg_blocks.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct DctMatrix
{
    // basis[u][x] = 0.5 C(u) cos((2x + 1) u pi / 16), C(0) = 1/sqrt(2), else 1.
    std::array<std::array<float, 8>, 8> basis{};
    // transposed[x][u] = basis[u][x], for loops that run over u.
    std::array<std::array<float, 8>, 8> transposed{};

    DctMatrix()
    {
        const double pi = std::acos(-1.0);
        for (int u = 0; u < 8; ++u) {
            const double scale = u == 0 ? 0.5 / std::sqrt(2.0) : 0.5;
            for (int x = 0; x < 8; ++x) {
                basis[u][x] = static_cast<float>(scale * std::cos((2 * x + 1) * u * pi / 16));
                transposed[x][u] = basis[u][x];
            }
        }
    }
};

// Built on the first call and shared from then on; C++ makes the initialisation of a local static
// safe across threads.
const DctMatrix& dctMatrix()
{
    static const DctMatrix matrix;
    return matrix;
}

// block: 8 rows of samples, stride apart, already shifted by -128.
// Each output keeps its own running sum, added in the same order as a dot product would, so the
// innermost loops run over independent outputs and vectorise.
void forwardDct(const float* block, std::size_t stride, float* out)
{
    // Two 1-D passes replace the full 2-D sum: the first transforms each line into rows, the
    // second combines those lines down the columns. A flat block of 10s gives 28.28 as the first
    // term of each line, then 80 as out[0], eight times the mean, and zeros elsewhere but for
    // rounding.
    const DctMatrix& matrix = dctMatrix();
    std::array<float, 64> rows;
    for (int y = 0; y < 8; ++y) {
        const float* line = block + y * stride;
        std::array<float, 8> sums{};
        for (int x = 0; x < 8; ++x) {
            for (int u = 0; u < 8; ++u) {
                sums[u] += matrix.transposed[x][u] * line[x];
            }
        }
        std::copy(sums.begin(), sums.end(), rows.begin() + y * 8);
    }
    for (int v = 0; v < 8; ++v) {
        std::array<float, 8> sums{};
        for (int y = 0; y < 8; ++y) {
            for (int u = 0; u < 8; ++u) {
                sums[u] += matrix.basis[v][y] * rows[y * 8 + u];
            }
        }
        std::copy(sums.begin(), sums.end(), out + v * 8);
    }
}

inline float lumaOf(const std::uint8_t* p)
{
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

// Centred on zero, without the 128 that stored JPEG chroma carries: any grey pixel gives about 0
// because each set of weights sums to zero.
inline float chromaOf(const std::uint8_t* p, int component)
{
    return component == 1 ? -0.168736f * p[0] - 0.331264f * p[1] + 0.5f * p[2]
                          : 0.5f * p[0] - 0.418688f * p[1] - 0.081312f * p[2];
}

unsigned ceilDiv(unsigned a, unsigned b)
{
    return (a + b - 1) / b;
}

} // namespace

JpegBlockRows::JpegBlockRows(const JpegSamples& samples, bool subsampled)
    : m_samples(samples), m_subsampled(subsampled && samples.channels == 3)
{
}

int JpegBlockRows::sampling(int component) const
{
    return component > 0 && m_subsampled ? 2 : 1;
}

unsigned JpegBlockRows::blocksWide(int component) const
{
    // Rounds up twice, first to component samples, then to blocks: 17 pixels make 3 luma blocks,
    // or 9 half-resolution samples and so 2 blocks.
    return ceilDiv(ceilDiv(m_samples.width, sampling(component)), 8);
}

unsigned JpegBlockRows::blocksHigh(int component) const
{
    return ceilDiv(ceilDiv(m_samples.height, sampling(component)), 8);
}

void JpegBlockRows::sampleRow(int component, unsigned blockRow, std::vector<float>& rows) const
{
    const int factor = sampling(component);
    const unsigned width = ceilDiv(m_samples.width, factor);
    const unsigned height = ceilDiv(m_samples.height, factor);
    const std::size_t stride = static_cast<std::size_t>(blocksWide(component)) * 8;
    rows.resize(stride * 8);
    const int channels = m_samples.channels;
    const std::size_t pixelStride = static_cast<std::size_t>(m_samples.width) * channels;
    for (unsigned r = 0; r < 8; ++r) {
        const unsigned y = std::min(blockRow * 8 + r, height - 1);
        float* out = rows.data() + r * stride;
        if (factor == 1) {
            const std::uint8_t* line = m_samples.samples + y * pixelStride;
            for (unsigned x = 0; x < width; ++x) {
                const std::uint8_t* p = line + static_cast<std::size_t>(x) * channels;
                // The 128 added to chroma cancels the shared shift, since chroma is already
                // centred; luma and grey do need the shift.
                out[x] = (channels == 1    ? p[0]
                          : component == 0 ? lumaOf(p)
                                           : chromaOf(p, component) + 128.0f) -
                         128.0f;
            }
        } else {
            const std::uint8_t* top = m_samples.samples + 2 * y * pixelStride;
            // With an odd height the last cell has no second line, so its top line counts twice;
            // the right column is clamped likewise.
            const std::uint8_t* bottom =
                m_samples.samples + std::min(2 * y + 1, m_samples.height - 1) * pixelStride;
            for (unsigned x = 0; x < width; ++x) {
                const std::size_t left = static_cast<std::size_t>(2 * x) * 3;
                const std::size_t right =
                    static_cast<std::size_t>(std::min(2 * x + 1, m_samples.width - 1)) * 3;
                out[x] = 0.25f *
                         (chromaOf(top + left, component) + chromaOf(top + right, component) +
                          chromaOf(bottom + left, component) + chromaOf(bottom + right, component));
            }
        }
        std::fill(out + width, out + stride, out[width - 1]);
    }
}

void JpegBlockRows::transformRow(int component, unsigned blockRow, std::vector<float>& out)
{
    // The band lives in a member, so one object cannot serve two threads at once.
    sampleRow(component, blockRow, m_sampleRows);
    const unsigned blocks = blocksWide(component);
    out.resize(static_cast<std::size_t>(blocks) * 64);
    const std::size_t stride = static_cast<std::size_t>(blocks) * 8;
    for (unsigned b = 0; b < blocks; ++b) {
        forwardDct(m_sampleRows.data() + b * 8, stride, out.data() + b * 64);
    }
}

bool needsFullColourResolution(const JpegSamples& samples)
{
    // No whole 2 x 2 cell exists to judge here, so colour keeps full resolution; grey has no
    // colour to keep.
    if (samples.channels != 3 || samples.width < 2 || samples.height < 2) {
        return samples.channels == 3;
    }
    // A cell whose colour differs this much from its mean loses a visible edge to averaging.
    constexpr float edgeDifference = 24.0f;
    constexpr double edgeShare = 0.10;
    const std::size_t stride = static_cast<std::size_t>(samples.width) * 3;
    std::size_t cells = 0;
    std::size_t edges = 0;
    // An odd last row or column belongs to no whole cell and is not counted.
    for (unsigned y = 0; y + 1 < samples.height; y += 2) {
        const std::uint8_t* top = samples.samples + y * stride;
        const std::uint8_t* bottom = top + stride;
        for (unsigned x = 0; x + 1 < samples.width; x += 2) {
            const std::uint8_t* p[4] = {top + 3 * x, top + 3 * x + 3, bottom + 3 * x,
                                        bottom + 3 * x + 3};
            ++cells;
            // Chroma weighs the channels with absolute weights summing to 1, so a cell whose
            // channels each vary less than the edge difference cannot hold an edge; most cells
            // of a photo end here.
            int range = 0;
            for (int channel = 0; channel < 3; ++channel) {
                const int a = p[0][channel];
                const int b = p[1][channel];
                const int c = p[2][channel];
                const int d = p[3][channel];
                range = std::max(range, std::max(std::max(a, b), std::max(c, d)) -
                                            std::min(std::min(a, b), std::min(c, d)));
            }
            if (static_cast<float>(range) < edgeDifference) {
                continue;
            }
            // Two red (255, 0, 0) and two black pixels give a second chroma value of 127.5 and 0,
            // each 63.75 from the mean: an edge. Black beside white passes the range test too, but
            // its chroma stays near 0, so it is none.
            bool edge = false;
            for (int c = 1; c <= 2 && !edge; ++c) {
                float values[4];
                float mean = 0.0f;
                for (int i = 0; i < 4; ++i) {
                    values[i] = chromaOf(p[i], c);
                    mean += 0.25f * values[i];
                }
                for (float v : values) {
                    edge = edge || std::fabs(v - mean) > edgeDifference;
                }
            }
            edges += edge ? 1 : 0;
        }
    }
    return static_cast<double>(edges) > edgeShare * static_cast<double>(cells);
}
