#pragma once

#include <array>
#include <cstdint>

/// Quantisation steps of one JPEG table, natural (row-major) order.
using JpegQuantTable = std::array<std::uint16_t, 64>;

/// The luma and colour tables for a quality of 1..100 (clamped): a higher quality gives steps no
/// larger in every entry. Entries stay within 1..255, as 8-bit JPEG requires.
std::array<JpegQuantTable, 2> jpegQuantTables(int quality);
