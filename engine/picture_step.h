#pragma once

#include <cstdint>
#include <string>

#include "engine/compression_settings.h"
#include "engine/picture_item.h"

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

/// Compresses one loaded picture (originalSize known) into outputFolder (ending in "/") under the
/// first free name for its outputName: a fresh working copy in the scratch folder, compressItem,
/// the not-smaller rule (the working copy takes the output's place), and the working copy deleted.
/// The output appears under its final name only when complete and never replaces an existing
/// entry. Never throws; a failure is reported in the result and leaves no output behind.
PictureStepResult compressPicture(const PictureItem& item, const std::string& outputFolder,
                                  const CompressionSettings& settings);
