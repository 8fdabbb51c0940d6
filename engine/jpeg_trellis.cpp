#include "engine/jpeg_trellis.h"

#include <cmath>
#include <limits>

const std::array<std::uint8_t, 64> jpegZigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

namespace {

// Largest AC index 8-bit JPEG allows (size class 10).
constexpr int maxAcIndex = 1023;
// Magnitudes tried per coefficient: its rounded value and the largest values of the next two
// lower size classes. Lower classes cost fewer bits but rarely win, and every candidate
// multiplies the work of the search.
constexpr int maxCandidates = 3;

int sizeClass(int magnitude)
{
    int size = 0;
    while (magnitude > 0) {
        ++size;
        magnitude >>= 1;
    }
    return size;
}

// Rounds half away from zero without a library call; this runs for every coefficient.
int roundedIndex(float coefficient, std::uint16_t step)
{
    const int magnitude =
        static_cast<int>(std::fabs(coefficient) / static_cast<float>(step) + 0.5f);
    const int index = magnitude > maxAcIndex ? maxAcIndex : magnitude;
    return coefficient < 0 ? -index : index;
}

} // namespace

void roundAcCoefficients(const float* dct, const std::uint16_t* steps, std::int16_t* indices)
{
    for (int k = 1; k < 64; ++k) {
        indices[k] = static_cast<std::int16_t>(roundedIndex(dct[k], steps[k]));
    }
}

void countAcSymbols(const std::int16_t* indices, SymbolCounts& counts)
{
    int run = 0;
    for (int z = 1; z < 64; ++z) {
        const int value = indices[jpegZigzag[z]];
        if (value == 0) {
            ++run;
            continue;
        }
        while (run > 15) {
            ++counts[0xF0];
            run -= 16;
        }
        ++counts[(run << 4) | sizeClass(value < 0 ? -value : value)];
        run = 0;
    }
    if (run > 0) {
        ++counts[0x00];
    }
}

void trellisQuantiseAc(const float* dct, const std::uint16_t* steps, const float* errorWeight,
                       const AcRate& rate, std::int16_t* indices)
{
    struct Candidate
    {
        int magnitude;
        int size;
        float error;
    };
    std::array<std::array<Candidate, maxCandidates>, 64> candidates;
    // Arrays are filled before they are read, except as noted: no clearing per block.
    std::array<int, 64> candidateCount;
    // zeroCost[z]: error of zeroing zigzag positions 1..z.
    std::array<float, 64> zeroCost;
    zeroCost[0] = 0.0f;
    int nonzero = 0;
    for (int z = 1; z < 64; ++z) {
        const int k = jpegZigzag[z];
        const float magnitude = std::fabs(dct[k]);
        const float step = steps[k];
        const float weight = errorWeight[k];
        zeroCost[z] = zeroCost[z - 1] + weight * magnitude * magnitude;
        candidateCount[z] = 0;
        // Below half a step the index rounds to zero: no candidates, no division.
        if (2.0f * magnitude < step) {
            continue;
        }
        int rounded = static_cast<int>(magnitude / step + 0.5f);
        rounded = rounded > maxAcIndex ? maxAcIndex : rounded;
        if (rounded == 0) {
            continue;
        }
        ++nonzero;
        const int size = sizeClass(rounded);
        int count = 0;
        for (int s = size; s >= 1 && count < maxCandidates; --s) {
            const int m = s == size ? rounded : (1 << s) - 1;
            const float difference = step * static_cast<float>(m) - magnitude;
            candidates[z][count++] = {m, s, weight * difference * difference};
        }
        candidateCount[z] = count;
    }

    for (int k = 1; k < 64; ++k) {
        indices[k] = 0;
    }
    // Every index rounds to zero, and no choice can make one nonzero.
    if (nonzero == 0) {
        return;
    }

    const float* bits = rate.symbolBits.data();
    const float zrlBits = bits[0xF0];
    const float eobBits = bits[0x00];
    std::array<float, 64> best;
    std::array<int, 64> previous;
    std::array<int, 64> chosen;
    std::array<int, 64> active;
    int activeCount = 1;
    active[0] = 0;
    best[0] = 0.0f;
    for (int z = 1; z < 64; ++z) {
        if (candidateCount[z] == 0) {
            continue;
        }
        float bestCost = std::numeric_limits<float>::max();
        int bestPrevious = 0;
        int bestMagnitude = 0;
        for (int a = 0; a < activeCount; ++a) {
            const int j = active[a];
            const int run = z - j - 1;
            const float pathCost =
                best[j] + (zeroCost[z - 1] - zeroCost[j]) + static_cast<float>(run >> 4) * zrlBits;
            if (pathCost >= bestCost) {
                continue;
            }
            const float* runBits = bits + ((run & 15) << 4);
            for (int c = 0; c < candidateCount[z]; ++c) {
                const Candidate& candidate = candidates[z][c];
                const float cost = pathCost + runBits[candidate.size] +
                                   static_cast<float>(candidate.size) + candidate.error;
                if (cost < bestCost) {
                    bestCost = cost;
                    bestPrevious = j;
                    bestMagnitude = candidate.magnitude;
                }
            }
        }
        best[z] = bestCost;
        previous[z] = bestPrevious;
        chosen[z] = bestMagnitude;
        active[activeCount++] = z;
    }

    // The block ends after its last nonzero index with an end-of-block code, unless that index
    // is the last position.
    int last = 0;
    float lastCost = zeroCost[63] + eobBits;
    for (int a = 1; a < activeCount; ++a) {
        const int z = active[a];
        const float cost = best[z] + (zeroCost[63] - zeroCost[z]) + (z < 63 ? eobBits : 0.0f);
        if (cost < lastCost) {
            lastCost = cost;
            last = z;
        }
    }
    for (int z = last; z > 0; z = previous[z]) {
        const int k = jpegZigzag[z];
        indices[k] = static_cast<std::int16_t>(dct[k] < 0 ? -chosen[z] : chosen[z]);
    }
}
