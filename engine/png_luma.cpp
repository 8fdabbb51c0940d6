/*
 * Maps the indices of a palette PNG straight to luma through a table of 256 entries. The header is
 * inspected first: it turns away other colour types and interlaced files, and gives the dimensions
 * from which the exact inflated size follows. The decode then runs with colour conversion off, and
 * the table is built from the palette it has read.
 */
#include "engine/png_luma.h"

#include "engine/png_deflate.h"

#include <lodepng.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Ties LodePNG's state to a scope, so that each early return frees it. Copying is off because two
// copies would free the same palette.
struct DecoderState
{
    DecoderState() { lodepng_state_init(&state); }
    ~DecoderState() { lodepng_state_cleanup(&state); }
    DecoderState(const DecoderState&) = delete;
    DecoderState& operator=(const DecoderState&) = delete;

    LodePNGState state;
};

struct FreeDeleter
{
    void operator()(unsigned char* p) const { std::free(p); }
};

// Each palette entry's luma on white, computed as comparisonLuma() computes it for an RGBA pixel.
std::array<float, 256> paletteLuma(const LodePNGColorMode& mode)
{
    // Entries past the palette's end stay 0, so any index a byte can hold has a defined luma.
    std::array<float, 256> luma{};
    for (std::size_t i = 0; i < mode.palettesize && i < luma.size(); ++i) {
        const unsigned char* entry = &mode.palette[4 * i];
        const float a = static_cast<float>(entry[3]) / 255.0f;
        // The weights below sum to 1, so black at alpha 128 gives 255 * (1 - 128 / 255) = 127.
        const float white = 255.0f * (1.0f - a);
        luma[i] = 0.299f * (static_cast<float>(entry[0]) * a + white) +
                  0.587f * (static_cast<float>(entry[1]) * a + white) +
                  0.114f * (static_cast<float>(entry[2]) * a + white);
    }
    return luma;
}

} // namespace

std::optional<Plane> decodePaletteLuma(const std::string& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    DecoderState decoder;
    unsigned width = 0;
    unsigned height = 0;
    if (lodepng_inspect(&width, &height, &decoder.state, data, bytes.size()) != 0) {
        return std::nullopt;
    }
    const LodePNGInfo& info = decoder.state.info_png;
    if (info.color.colortype != LCT_PALETTE || info.interlace_method != 0) {
        return std::nullopt;
    }
    const std::size_t bits = info.color.bitdepth;
    // A filter byte, then the row's indices packed into whole bytes.
    const std::size_t expected = static_cast<std::size_t>(height) * (1 + (width * bits + 7) / 8);
    useInflateFor(decoder.state.decoder.zlibsettings, &expected);
    // Otherwise the decoder would expand the indices to the RGBA that info_raw asks for by
    // default.
    decoder.state.decoder.color_convert = 0;
    unsigned char* raw = nullptr;
    const unsigned error =
        lodepng_decode(&raw, &width, &height, &decoder.state, data, bytes.size());
    const std::unique_ptr<unsigned char, FreeDeleter> indices(raw);
    if (error != 0 || !indices) {
        return std::nullopt;
    }
    // The palette is there only after the decode; the inspection above stops at the header.
    const std::array<float, 256> luma = paletteLuma(decoder.state.info_png.color);
    Plane plane;
    plane.width = width;
    plane.height = height;
    plane.values.resize(plane.width * plane.height);
    if (bits == 8) {
        for (std::size_t i = 0; i < plane.values.size(); ++i) {
            plane.values[i] = luma[indices.get()[i]];
        }
        return plane;
    }
    // Indices narrower than a byte run on from row to row, the first in the highest bits.
    const unsigned mask = (1u << bits) - 1;
    // Depths 1, 2 and 4 divide 8, so no index straddles two bytes. At 2 bits, pixel 5 starts at
    // bit 10: byte 1, shifted right by 8 - 2 - 2 = 4.
    for (std::size_t i = 0; i < plane.values.size(); ++i) {
        const std::size_t bit = i * bits;
        const unsigned byte = indices.get()[bit / 8];
        plane.values[i] = luma[(byte >> (8 - bits - bit % 8)) & mask];
    }
    return plane;
}
