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
    /// The extension the output is written under when it is not the item's outputName's: a
    /// lossless output may be a PNG or WebP of another source, or the source's own bytes.
    std::string extension;
};

/// The one make step of estimates, batch runs and the compared preview. Reads the source's bytes
/// once; pixels, photo information and the not-smaller rule all come from that read. Waits until
/// the picture's memory fits the budget, then compresses in memory (no file is written). With
/// compare, also measures the similarity figure from the source's pixels decoded for compressing
/// and the output's bytes. A goal other than the level mode searches the levels (goal_search.h).
/// Throws an exception derived from std::exception
/// on failure.
MadePicture makePicture(const PictureItem& item, const CompressionSettings& settings,
                        MemoryBudget& budget, bool compare = false);
