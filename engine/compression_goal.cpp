/*
 * Turns a goal into text: a key that separates cached results, and an error message giving the
 * size limit in its largest whole unit.
 */
#include "engine/compression_goal.h"

#include <cstdio>

namespace {

// Whole units where the target is one, as the user most likely typed it.
std::string targetText(std::uint64_t bytes)
{
    constexpr std::uint64_t kilo = 1024;
    // 1572864 is no whole MB and gives "1536 KB"; 0 fails both lower bounds and gives "0 bytes"
    // rather than "0 MB".
    if (bytes >= kilo * kilo && bytes % (kilo * kilo) == 0) {
        return std::to_string(bytes / (kilo * kilo)) + " MB";
    }
    if (bytes >= kilo && bytes % kilo == 0) {
        return std::to_string(bytes / kilo) + " KB";
    }
    return std::to_string(bytes) + " bytes";
}

} // namespace

std::string CompressionGoal::key() const
{
    switch (kind) {
    case GoalKind::Level:
        break;
    case GoalKind::MaxSize:
        return "max" + std::to_string(maxBytes);
    case GoalKind::Similarity: {
        char text[32];
        // 0.95 gives "ssim0.9500"; similarities that round to the same four decimals share a key.
        std::snprintf(text, sizeof text, "ssim%.4f", similarity);
        return text;
    }
    case GoalKind::Lossless:
        return "lossless";
    }
    return {};
}

std::string targetUnreachableText(std::uint64_t maxBytes)
{
    return "cannot get under " + targetText(maxBytes);
}
