#pragma once

#include <string>

#include "engine/picture_item.h"

/// The format outputs are written in.
enum class OutputFormat
{
    Auto, ///< a PNG becomes a palette PNG, everything else a JPEG
    Keep, ///< PNG and JPEG as Auto; GIF, BMP, TIFF, WebP, AVIF and HEIC stay in their format
    Jpeg,
    Webp,
    Avif
};

/// The item as a run in the format makes it: outputName gets the format's extension, and isPng is
/// 1 only for a PNG source made into a palette PNG. Depends on the source's name only, so fitting
/// an item twice changes nothing.
PictureItem itemForFormat(const PictureItem& item, OutputFormat format);

/// True when a file of that name is made by the image library's encoder for its format (WebP,
/// AVIF, GIF, ...) from the source's pixels, rather than as palette PNG or JPEG.
bool isLibraryOutput(const std::string& outputName);

/// True when bytes already are a file of the library format named by the extension, judged by
/// content.
bool holdsFormatOf(const std::string& bytes, const std::string& extension);
