#include "engine/jpeg_huffman_lengths.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int maxCodeLength = 16;
constexpr int symbolCount = 257; // the 256 symbols and one reserved so no code is all ones

// Ordinary Huffman merging: every merge lengthens the codes of both merged trees by one.
std::array<int, symbolCount> unlimitedLengths(const SymbolCounts& counts)
{
    std::array<std::int64_t, symbolCount> frequency{};
    std::copy(counts.begin(), counts.end(), frequency.begin());
    frequency[256] = 1;
    std::array<int, symbolCount> length{};
    std::array<int, symbolCount> next{};
    next.fill(-1);
    for (;;) {
        int first = -1;
        int second = -1;
        for (int i = 0; i < symbolCount; ++i) {
            if (frequency[i] == 0) {
                continue;
            }
            if (first < 0 || frequency[i] <= frequency[first]) {
                second = first;
                first = i;
            } else if (second < 0 || frequency[i] <= frequency[second]) {
                second = i;
            }
        }
        if (second < 0) {
            break;
        }
        frequency[first] += frequency[second];
        frequency[second] = 0;
        for (int i = first;; i = next[i]) {
            ++length[i];
            if (next[i] < 0) {
                next[i] = second;
                break;
            }
        }
        for (int i = second; i >= 0; i = next[i]) {
            ++length[i];
        }
    }
    return length;
}

} // namespace

std::array<float, 256> huffmanCodeLengths(const SymbolCounts& counts)
{
    const std::array<int, symbolCount> length = unlimitedLengths(counts);
    // Codes per length, then lengths above 16 folded down keeping the prefix property.
    std::array<int, 2 * symbolCount + 1> perLength{};
    for (int l : length) {
        if (l > 0) {
            ++perLength[l];
        }
    }
    for (int i = static_cast<int>(perLength.size()) - 1; i > maxCodeLength; --i) {
        while (perLength[i] > 0) {
            int j = i - 2;
            while (perLength[j] == 0) {
                --j;
            }
            perLength[i] -= 2;
            perLength[i - 1] += 1;
            perLength[j + 1] += 2;
            perLength[j] -= 1;
        }
    }
    // The reserved symbol takes one of the longest codes.
    int longest = maxCodeLength;
    while (longest > 0 && perLength[longest] == 0) {
        --longest;
    }
    if (longest > 0) {
        --perLength[longest];
    }
    // Symbols ordered by their unlimited length (then by value) take the limited lengths in order.
    std::vector<int> order;
    for (int s = 0; s < 256; ++s) {
        if (length[s] > 0) {
            order.push_back(s);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return length[a] < length[b]; });
    std::array<float, 256> result{};
    std::size_t next = 0;
    int maxUsed = 0;
    for (int l = 1; l <= maxCodeLength; ++l) {
        for (int n = 0; n < perLength[l] && next < order.size(); ++n) {
            result[order[next++]] = static_cast<float>(l);
            maxUsed = l;
        }
    }
    const auto unseen = static_cast<float>(std::max(maxUsed, 1) + 1);
    for (int s = 0; s < 256; ++s) {
        if (length[s] == 0) {
            result[s] = unseen;
        }
    }
    return result;
}
