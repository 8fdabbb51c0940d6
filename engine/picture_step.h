#pragma once

#include <cstdint>
#include <string>

#include "engine/compression_settings.h"
#include "engine/picture_item.h"
#include "engine/safe_files.h"

/// Outcome of compressing one picture of a batch.
struct PictureStepResult {
    std::string outputPath;          ///< the file written; empty on failure
    std::uint32_t originalSize = 0;  ///< the picture's originalSize
    std::uint32_t finalSize = 0;     ///< size shown for the result: originalSize when no saving
    std::string error;               ///< why the picture failed; empty on success

    bool ok() const { return error.empty(); }
};

/// Output folder of a picture in a batch run: customFolder + "/" when one is given, otherwise
/// the folder of the picture's source.
std::string batchOutputFolder(const PictureItem& item, const std::string& customFolder);

/// A picture compressed into a hidden temporary file in its output folder, waiting for its name.
/// The temporary file goes away with the object unless published.
struct PreparedPicture {
    PictureStepResult result;  ///< the sizes, or the error; outputPath is set by publishPicture
    ScopedFile output;         ///< the finished output under its temporary name
    std::string outputFolder;
    std::string outputName;    ///< the item's outputName, made unique when published
};

/// The compressing half of compressPicture(): takes as long as the picture needs and may run for
/// several pictures at once. Never throws; a failure is kept in the result.
PreparedPicture preparePicture(const PictureItem& item, const std::string& outputFolder,
                               const CompressionSettings& settings);

/// The naming half: gives a prepared output the first free name for its outputName. Publishing
/// in list order gives the same names whatever order the pictures finished in. Never throws.
PictureStepResult publishPicture(PreparedPicture& prepared);

/// Compresses one loaded picture (originalSize known) into outputFolder (ending in "/") under the
/// first free name for its outputName: a working copy kept in memory, compressItem, and the
/// not-smaller rule (the working copy takes the output's place).
/// The output appears under its final name only when complete and never replaces an existing
/// entry. Never throws; a failure is reported in the result and leaves no output behind.
PictureStepResult compressPicture(const PictureItem& item, const std::string& outputFolder,
                                  const CompressionSettings& settings);
