#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/compression_settings.h"
#include "engine/failure_kind.h"
#include "engine/memory_budget.h"
#include "engine/picture_item.h"
#include "engine/unnamed_output.h"

/// Outcome of compressing one picture of a batch.
struct PictureStepResult
{
    std::string outputPath;                   ///< the file written; empty on failure
    std::uint32_t originalSize = 0;           ///< bytes of the source as read for compressing it
    std::uint32_t finalSize = 0;              ///< size of the file written
    std::string error;                        ///< why the picture failed; empty on success
    FailureKind failure = FailureKind::Other; ///< the kind of that failure, when there is one
    /// Frames of the source; above 1 the output holds the first frame of an animation only.
    std::size_t sourceFrames = 1;
    GoalChoice goal;        ///< what a goal search chose
    double similarity = -1; ///< the similarity a goal search measured; -1 when not measured
    /// The source's own bytes were written without the photo's information strip removed.
    bool sourceStripped = false;

    bool ok() const { return error.empty(); }
};

/// Output folder of a picture in a batch run: customFolder + "/" when one is given, otherwise
/// the folder of the picture's source. With keepFolders, a picture added within a folder goes
/// into its folder's path relative to that added folder, under customFolder.
std::string batchOutputFolder(const PictureItem& item, const std::string& customFolder,
                              bool keepFolders = false);

/// Memory one picture takes while it is compressed, judged from its header: the decoded picture
/// and the library's copies of it, the encoders' buffers and the file's own bytes. bytes are the
/// file's content (oversized PNG text is dropped from them, as reading does). A search for a
/// target size or a similarity (goal) holds more than one compression.
std::uint64_t compressionMemory(std::string& bytes, const std::string& path,
                                GoalKind goal = GoalKind::Level);

/// The memory budget of a run when nobody sets one: what the image library may keep in memory and
/// mapped files, so the pictures' pixel caches, a part of their whole share, never reach its disk
/// limit. With the shipped limits (1.5 GiB and 1 GiB) two 60-megapixel photos run at once.
std::uint64_t defaultMemoryBudget();

/// A picture compressed into an unnamed file in its output folder, waiting for its name. The file
/// goes away with the object unless published.
struct PreparedPicture
{
    PictureStepResult result; ///< the sizes, or the error; outputPath is set by publishPicture
    std::unique_ptr<UnnamedOutput> output; ///< the finished output
    std::string outputName;                ///< the item's outputName, made unique when published
};

/// The compressing half of compressPicture() (makePicture(), kept in an unnamed output): takes as
/// long as the picture needs and may run for several pictures at once; it starts once the picture's
/// memory fits the budget. Never throws; a failure is kept in the result. With createFolder, a
/// missing output folder is made once the picture is, so only folders that get a file appear.
PreparedPicture preparePicture(const PictureItem& item, const std::string& outputFolder,
                               const CompressionSettings& settings, MemoryBudget& budget,
                               bool createFolder = false);

/// The naming half: gives a prepared output the first free name for its outputName. Publishing
/// in list order gives the same names whatever order the pictures finished in. Never throws.
PictureStepResult publishPicture(PreparedPicture& prepared);

/// Compresses one picture into outputFolder (ending in "/") under the first free name for its
/// outputName: makePicture(), whose not-smaller rule compares with the source's bytes as read. The
/// output appears under its name only when complete and never replaces an existing entry. Never
/// throws; a failure is reported in the result and leaves no output behind.
PictureStepResult compressPicture(const PictureItem& item, const std::string& outputFolder,
                                  const CompressionSettings& settings);

/// Outcome of estimating one picture.
struct EstimateResult
{
    std::uint64_t size = 0;         ///< the size a batch at the same settings writes
    std::uint64_t originalSize = 0; ///< bytes of the source as read for the estimate
    double similarity = 0;          ///< luma SSIM of that file to the source; 1 = identical
    std::string error;              ///< why no estimate could be made; empty on success
    FailureKind failure = FailureKind::Other; ///< the kind of that failure, when there is one
    /// Frames of the source; above 1 the estimate is of the first frame of an animation only.
    std::size_t sourceFrames = 1;
    GoalChoice goal; ///< what a goal search chose
    /// The source's own bytes would be written without the photo's information strip removed.
    bool sourceStripped = false;

    bool ok() const { return error.empty(); }
};

/// Makes in memory what a batch run at the settings publishes for the picture (makePicture()),
/// measures it and compares it with the source. Never throws.
EstimateResult estimatePicture(PictureItem item, const CompressionSettings& settings,
                               MemoryBudget& budget);
