#pragma once

#include <array>
#include <cstdint>

/// How often each of the 256 symbols of one Huffman table occurs.
using SymbolCounts = std::array<std::uint32_t, 256>;

/// Code length in bits of each symbol in an optimal Huffman table for these counts, built the way
/// JPEG encoders build them (no code of all ones, at most 16 bits). A symbol that never occurred
/// gets one bit more than the longest code, so a rate estimate from early counts never rules it
/// out entirely.
std::array<float, 256> huffmanCodeLengths(const SymbolCounts& counts);
