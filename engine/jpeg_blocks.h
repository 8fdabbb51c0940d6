#pragma once

#include <cstdint>
#include <vector>

/// 8-bit samples, interleaved: RGB (3 channels) or grey (1), rows without padding.
struct JpegSamples
{
    const std::uint8_t* samples = nullptr;
    unsigned width = 0;
    unsigned height = 0;
    int channels = 3;
};

/// DCT blocks of the JPEG components (Y, Cb, Cr in full-range BT.601, or grey) of a picture,
/// made one block row at a time from its samples, so no plane of the whole picture is held.
class JpegBlockRows
{
public:
    /// subsampled: colour at half resolution each way (4:2:0).
    JpegBlockRows(const JpegSamples& samples, bool subsampled);

    int components() const { return m_samples.channels == 1 ? 1 : 3; }
    /// 1 for full resolution, 2 for half resolution each way.
    int sampling(int component) const;
    unsigned blocksWide(int component) const;
    unsigned blocksHigh(int component) const;

    /// The orthonormal 2-D DCT (coefficients in natural order, samples shifted by -128) of every
    /// block of one block row of a component, 64 floats per block, into out. Samples past the
    /// picture's edge repeat its last column and row.
    void transformRow(int component, unsigned blockRow, std::vector<float>& out);

private:
    void sampleRow(int component, unsigned blockRow, std::vector<float>& rows) const;

    JpegSamples m_samples;
    bool m_subsampled;
    // The samples of the block row being transformed, kept so each row reuses the memory.
    std::vector<float> m_sampleRows;
};

/// True when colour at half resolution would blur colour edges that carry the picture (coloured
/// text, graphics): a tenth of its 2 x 2 cells or more hold strongly different colours.
bool needsFullColourResolution(const JpegSamples& samples);
