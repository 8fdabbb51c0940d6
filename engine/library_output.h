#pragma once

#include <string>

#include "engine/compression_settings.h"
#include "engine/picture_item.h"

namespace Magick {
class Image;
}

/// The bytes of the file a batch run publishes for a picture whose output is made by the image
/// library's encoder for its format (isLibraryOutput(item.outputName)): picture, the source
/// (bytes sourceBytes) decoded, turned upright and resized as the run asks, encoded at
/// settings.encodeQuality. It keeps the colour profile, the EXIF unless stripped, and, where the
/// format holds them, the source's XMP and the program's mark (compression_mark.h). AVIF and HEIC
/// are written through libheif (heif_codec.h), keeping transparency. When that is not smaller
/// than the source and the source is an unresized file of the same format that shows upright, the
/// source's own bytes. Throws what the library throws; a format this machine's library cannot write
/// fails the picture, it never becomes another format.
std::string makeLibraryOutputBytes(const PictureItem& item, const std::string& sourceBytes,
                                   const Magick::Image& picture, bool resized,
                                   const CompressionSettings& settings);
