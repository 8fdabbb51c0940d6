/*
 * Encodes small palette PNGs in memory and compares three ways to their luma: decoding to RGBA
 * first, reading the indices directly, and the entry point that is given the file's bytes and a
 * name. The index reader returns an empty optional for a file it does not handle, and the last
 * test pins this for cut-off data and for a PNG without a palette.
 */
#include "engine/png_luma.h"

#include "engine/palette_png.h"
#include "engine/similarity.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <memory>
#include <string>

// The similarity figure reads a palette output's luma from its indices. Whatever the index width,
// with rows that end inside a byte and entries with transparency, it must be what decoding the
// same file to RGBA gives, value for value.

namespace {

struct PaletteCase
{
    unsigned bits;
    unsigned width;
    unsigned height;
    unsigned interlace;
    bool readFromIndices; ///< false: left to the RGBA path
};

std::string paletteFile(const PaletteCase& c)
{
    LodePNGState state;
    lodepng_state_init(&state);
    const unsigned colours = 1u << c.bits;
    for (unsigned i = 0; i < colours; ++i) {
        // The casts keep the low eight bits: entry 7 has red 7 * 37 + 11 = 270, stored as 14. As
        // 37 is odd, the reds of up to 256 entries differ, so no two entries share a colour.
        const auto r = static_cast<unsigned char>(i * 37 + 11);
        const auto g = static_cast<unsigned char>(255 - i * 53);
        const auto b = static_cast<unsigned char>(i * 91);
        // Entries 0, 3, 6 and so on are opaque; entry 1 gets alpha 29 and entry 2 gets 58.
        const auto a = static_cast<unsigned char>(i % 3 == 0 ? 255 : i * 29);
        lodepng_palette_add(&state.info_raw, r, g, b, a);
        lodepng_palette_add(&state.info_png.color, r, g, b, a);
    }
    state.info_raw.colortype = LCT_PALETTE;
    state.info_raw.bitdepth = 8;
    state.info_png.color.colortype = LCT_PALETTE;
    state.info_png.color.bitdepth = c.bits;
    state.info_png.interlace_method = c.interlace;
    // With automatic conversion on, the encoder would choose colour type and depth itself, and the
    // index width under test could be lost.
    state.encoder.auto_convert = 0;
    std::string indices(static_cast<std::size_t>(c.width) * c.height, '\0');
    // The row number shifts the pattern: with 2 bits and width 11, row 0 starts 0, 3, 2, 1 and row
    // 1 starts at (77 + 1) % 4 = 2.
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = static_cast<char>((i * 7 + i / c.width) % colours);
    }
    unsigned char* png = nullptr;
    std::size_t size = 0;
    const unsigned error =
        lodepng_encode(&png, &size, reinterpret_cast<const unsigned char*>(indices.data()), c.width,
                       c.height, &state);
    lodepng_state_cleanup(&state);
    const std::unique_ptr<unsigned char, RgbaPixels::FreeDeleter> owned(png);
    EXPECT_EQ(error, 0u) << lodepng_error_text(error);
    return std::string(reinterpret_cast<const char*>(png), size);
}

class PaletteLumaTest : public testing::TestWithParam<PaletteCase>
{
};

TEST_P(PaletteLumaTest, IsTheLumaOfTheDecodedPixels)
{
    const std::string file = paletteFile(GetParam());
    RgbaPixels pixels;
    ASSERT_TRUE(decodePngPixels(file, pixels));
    const Plane expected = comparisonLuma(pixels);
    const std::optional<Plane> fromIndices = decodePaletteLuma(file);
    ASSERT_EQ(fromIndices.has_value(), GetParam().readFromIndices);
    const Plane viaBytes = comparisonLuma(file, "output.png");
    for (const Plane* plane : {fromIndices ? &*fromIndices : nullptr, &viaBytes}) {
        if (plane == nullptr) {
            continue;
        }
        ASSERT_EQ(plane->width, expected.width);
        ASSERT_EQ(plane->height, expected.height);
        EXPECT_EQ(plane->values, expected.values);
    }
}

// Rows take 13, 22, 28 and 136 bits, so the first three end inside a byte; the interlaced case is
// one the index reader declines.
INSTANTIATE_TEST_SUITE_P(Depths, PaletteLumaTest,
                         testing::Values(PaletteCase{1, 13, 5, 0, true},
                                         PaletteCase{2, 11, 4, 0, true},
                                         PaletteCase{4, 7, 9, 0, true},
                                         PaletteCase{8, 17, 3, 0, true},
                                         PaletteCase{4, 9, 9, 1, false}));

TEST(PaletteLumaTest, OtherPngsAndDamagedDataAreLeftToTheFullDecoder)
{
    std::string file = paletteFile({8, 16, 16, 0, true});
    ASSERT_TRUE(decodePaletteLuma(file));
    // Cuts the 12 bytes of the IEND chunk, the 4 of the IDAT checksum and 24 of the compressed
    // pixels.
    file.resize(file.size() - 40);
    EXPECT_FALSE(decodePaletteLuma(file));
    unsigned char* rgb = nullptr;
    std::size_t size = 0;
    const unsigned char pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_EQ(lodepng_encode24(&rgb, &size, pixels, 2, 2), 0u);
    const std::unique_ptr<unsigned char, RgbaPixels::FreeDeleter> owned(rgb);
    EXPECT_FALSE(decodePaletteLuma(std::string(reinterpret_cast<const char*>(rgb), size)));
}

} // namespace
