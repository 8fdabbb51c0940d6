#pragma once

#include <cstdint>
#include <string>

#include "engine/compression_settings.h"
#include "engine/picture_item.h"
#include "engine/working_copy.h"

// The compressor works on its own copy of a picture record and never on the list. Failures of the
// image library and of file operations are raised as exceptions derived from std::exception.

/// Compresses the working copy (the picture re-encoded as PNG for a PNG item, else as JPEG) into
/// outputPath: palette PNG, else full-colour PNG, else JPEG data under the output's name for PNG
/// items; JPEG with an optional second pass for the others. Returns the copy's compressedSize.
std::uint32_t compressItem(PictureItem item, WorkingCopy& workingCopy, const std::string& outputPath,
                           const CompressionSettings& settings);

/// compressItem() from a working-copy file written by makeWorkingCopy(), each pass reading and
/// writing files; the in-memory working copy must give the same outputs.
std::uint32_t compressItem(PictureItem item, const std::string& workingCopyPath,
                           const std::string& outputPath, const CompressionSettings& settings);

/// Writes the estimate of the source at the settings to scratchOutputPath, never larger than the
/// source (a larger result is replaced by a copy of the source). Keeps its own working copy in
/// memory. Returns the copy's compressedSize.
std::uint32_t estimateItem(PictureItem item, const std::string& sourcePath,
                           const std::string& scratchOutputPath, const CompressionSettings& settings);
