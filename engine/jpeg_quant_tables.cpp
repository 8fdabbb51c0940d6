#include "engine/jpeg_quant_tables.h"

#include <algorithm>

namespace {

// Base steps at quality 50. Luma follows the human contrast sensitivity measured for the
// DCT basis functions (Klein, Silverstein and Carney, 1992), its spread over frequency
// compressed (16 * (step / 16)^0.7): the trellis already drops fine detail that does not pay,
// and at the same luma SSIM the flatter steps take fewer bytes than the steep ones.
constexpr std::array<int, 64> lumaBase = {
    16, 16, 16, 17, 22, 29, 38,  52,  16, 17, 19, 23, 27, 30,  37,  47,  //
    16, 19, 21, 25, 32, 41, 54,  71,  17, 23, 25, 30, 37, 47,  60,  79,  //
    22, 27, 32, 37, 45, 55, 70,  90,  29, 30, 41, 47, 55, 67,  83,  106, //
    38, 37, 54, 60, 70, 83, 102, 128, 52, 47, 71, 79, 90, 106, 128, 157};

constexpr std::array<int, 64> colourBase = lumaBase;

JpegQuantTable scaled(const std::array<int, 64>& base, int scale)
{
    JpegQuantTable table{};
    for (int k = 0; k < 64; ++k) {
        table[k] = static_cast<std::uint16_t>(std::clamp((base[k] * scale + 50) / 100, 1, 255));
    }
    return table;
}

} // namespace

std::array<JpegQuantTable, 2> jpegQuantTables(int quality)
{
    quality = std::clamp(quality, 1, 100);
    // The usual quality scale (50 keeps the base steps, 100 makes every step 1), with steps
    // finer by a fixed share: the trellis drops what does not pay, and at this share a quality
    // looks as it did with plain rounding of the standard's example tables.
    const int usual = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    const int scale = std::max(1, usual * 78 / 100);
    return {scaled(lumaBase, scale), scaled(colourBase, scale)};
}
