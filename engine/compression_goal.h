#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// What decides the encoder settings of each picture.
enum class GoalKind
{
    Level,      ///< the one compression level chosen for every picture
    MaxSize,    ///< per picture the best quality whose output is at most maxBytes
    Similarity, ///< per picture the smallest output whose similarity is at least similarity
    Lossless,   ///< per picture the smallest file with exactly the source's pixels
};

/// The goal a run, an estimate and the compared preview follow; the level mode needs nothing more.
struct CompressionGoal
{
    GoalKind kind = GoalKind::Level;
    std::uint64_t maxBytes = 0; ///< MaxSize: the largest output allowed, in bytes
    double similarity = 0;      ///< Similarity: the lowest luma SSIM to the source allowed

    /// A short text naming the goal for keys of cached results; empty for the level mode, whose
    /// results are keyed by their level.
    std::string key() const;
};

/// What a goal search wrote where it kept the source's look (level -1).
enum class KeptLook
{
    Source,      ///< the source's own bytes
    WorkingCopy, ///< the working copy: the source re-encoded (turned upright, say), no level
    ResizedCopy, ///< the working copy made smaller by the size rule, no level
    /// The source's own bytes in their own format, smaller than the output made in the format the
    /// program chose
    SmallerSource
};

/// What a goal search chose for one picture.
struct GoalChoice
{
    int level = -1; ///< the level chosen; -1 in the level mode and where the source's look was kept
    /// Where the similarity search went past level 0: the encoders' quality chosen (71 to 100),
    /// level being 0; 0 otherwise.
    int quality = 0;
    bool met = true;         ///< false when no level reached the similarity asked for
    std::size_t columns = 0; ///< the smaller picture's size when it was made smaller to fit, else 0
    std::size_t rows = 0;
    KeptLook kept = KeptLook::Source; ///< what was written at level -1

    bool scaled() const { return columns != 0; }
};

/// The error text of a picture whose output cannot get under maxBytes, even made smaller.
std::string targetUnreachableText(std::uint64_t maxBytes);
