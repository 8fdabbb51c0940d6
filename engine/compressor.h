#pragma once

#include <cstdint>
#include <string>

#include "engine/compression_settings.h"
#include "engine/picture_item.h"
#include "engine/working_copy.h"

// The compressor works on its own copy of a picture record and never on the list. Failures of the
// image library and of file operations are raised as exceptions derived from std::exception.

/// Compresses the working copy (the picture re-encoded as PNG for a PNG item, else as JPEG) into
/// the bytes of a file named outputName, whose extension decides the format: palette PNG, else
/// full-colour PNG, else JPEG data for PNG items; JPEG with an optional second pass for the
/// others. Sets item.compressedSize as compressItem() does.
std::string compressToBytes(PictureItem& item, WorkingCopy& workingCopy,
                            const std::string& outputName, const CompressionSettings& settings);

/// compressToBytes() written to outputPath. Returns the copy's compressedSize.
std::uint32_t compressItem(PictureItem item, WorkingCopy& workingCopy,
                           const std::string& outputPath, const CompressionSettings& settings);

/// compressItem() from a working-copy file written by makeWorkingCopy(), each pass reading it
/// again; the in-memory working copy must give the same outputs.
std::uint32_t compressItem(PictureItem item, const std::string& workingCopyPath,
                           const std::string& outputPath, const CompressionSettings& settings);

/// The bytes of the file a batch run publishes for the picture whose source's bytes (as read,
/// once) are sourceBytes: compressToBytes()'s output, or, when that is not smaller than those
/// bytes, the smallest of it, the working copy and (when the source already is in the output's
/// format, judged by its content) the source's own bytes. Whichever it is carries the photo's
/// information of the source as settings.output allows (photo_metadata.h), and the choice is made
/// on those final bytes. The output's format follows item.outputName.
std::string makeOutputBytes(const PictureItem& item, const std::string& sourceBytes,
                            WorkingCopy& workingCopy, const CompressionSettings& settings);

/// What makeOutputBytes() publishes when nothing made is smaller than the source, whatever the
/// sizes: the smaller of the working copy and the source's own bytes (where they are a file of the
/// output's format), with the photo's information as settings.output allows.
std::string unchangedOutputBytes(const PictureItem& item, const std::string& sourceBytes,
                                 WorkingCopy& workingCopy, const CompressionSettings& settings);

/// makeOutputBytes() for the source at item.sourcePath, written to path (whose extension decides
/// the format). Returns the size of the file made.
std::uint64_t makeOutput(const PictureItem& item, WorkingCopy& workingCopy, const std::string& path,
                         const CompressionSettings& settings);

/// Writes to scratchOutputPath exactly what a batch run at the same settings publishes for the
/// source, keeping its own working copy in memory. Returns the size of that file.
std::uint64_t estimateItem(PictureItem item, const std::string& sourcePath,
                           const std::string& scratchOutputPath,
                           const CompressionSettings& settings);
