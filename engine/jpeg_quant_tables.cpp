#include "engine/jpeg_quant_tables.h"

#include <algorithm>

namespace {

// Base steps at quality 50. Luma follows the human contrast sensitivity measured for the
// DCT basis functions (Klein, Silverstein and Carney, 1992).
constexpr std::array<int, 64> lumaBase = {
    16, 16, 16, 18,  25,  37,  56,  85,  16, 17, 20,  27,  34,  40,  53,  75,  //
    16, 20, 24, 31,  43,  62,  91,  135, 18, 27, 31,  40,  53,  74,  106, 156, //
    25, 34, 43, 53,  69,  94,  131, 189, 37, 40, 62,  74,  94,  124, 169, 238, //
    56, 53, 91, 106, 131, 169, 226, 311, 85, 75, 135, 156, 189, 238, 311, 418};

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
