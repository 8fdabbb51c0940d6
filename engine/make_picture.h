#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <time.h>

#include "engine/compression_settings.h"
#include "engine/picture_item.h"

class MemoryBudget;

/// What the one make step gives for a picture: the file a batch run publishes, made in memory.
struct MadePicture
{
    std::string bytes;                   ///< the output file's content
    std::uint64_t sourceSize = 0;        ///< bytes of the source as read for making it
    struct timespec sourceModified = {}; ///< the modification time of the file read
    double similarity = 1.0;             ///< luma SSIM of the output to the source, when compared
    /// Frames of the source (an animated GIF or WebP has several); the output holds the first.
    std::size_t sourceFrames = 1;
    GoalChoice goal; ///< what a goal search chose
    /// The name the output is published under: the item's for its format, or the source's own
    /// format's where the source's own bytes were kept in it, or a lossless output's (a PNG or WebP
    /// of another source).
    std::string outputName;
    /// The source's own bytes were published without the photo's information strip removed.
    bool sourceStripped = false;
};

/// The one make step of estimates, batch runs and the compared preview. Reads the source's bytes
/// once; pixels, photo information and the not-smaller rule all come from that read. Waits until
/// the picture's memory fits the budget, then compresses in memory (no file is written). With
/// compare, also measures the similarity figure from the source's pixels decoded for compressing
/// and the output's bytes. A goal other than the level mode searches the levels (goal_search.h).
/// Where the program chooses the output's format and its output is larger than the source, the
/// source's own bytes are published in their own format instead: no output is larger than its
/// source.
/// Throws an exception derived from std::exception
/// on failure.
MadePicture makePicture(const PictureItem& item, const CompressionSettings& settings,
                        MemoryBudget& budget, bool compare = false);
