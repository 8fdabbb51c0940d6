#pragma once

#include "engine/jpeg_huffman_lengths.h"

#include <array>
#include <cstdint>

/// Position in natural (row-major) order of each zigzag position of an 8 x 8 block.
extern const std::array<std::uint8_t, 64> jpegZigzag;

/// What choosing an AC coefficient costs in one Huffman table: code length in bits of each
/// run/size symbol.
struct AcRate
{
    std::array<float, 256> symbolBits{};
};

/// Rounds each AC coefficient of a block (natural order, orthonormal DCT units) to its nearest
/// index. Fills only positions 1..63 of indices.
void roundAcCoefficients(const float* dct, const std::uint16_t* steps, std::int16_t* indices);

/// Adds the run/size symbols (zero runs, ZRL, EOB) that the AC indices of a block produce.
void countAcSymbols(const std::int16_t* indices, SymbolCounts& counts);

/// Chooses the AC indices of one block (positions 1..63, natural order) that minimise
/// bits + errorWeight[k] * (step * index - coefficient)^2 summed over the block, bits taken from
/// the rate's code lengths. Each index is zero or a magnitude no larger than its rounded value.
void trellisQuantiseAc(const float* dct, const std::uint16_t* steps, const float* errorWeight,
                       const AcRate& rate, std::int16_t* indices);
