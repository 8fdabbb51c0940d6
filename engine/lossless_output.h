#pragma once

#include <string>

#include "engine/compression_settings.h"
#include "engine/picture_item.h"

/// The file a lossless run publishes for a picture and the extension it is written under.
struct LosslessOutput
{
    std::string bytes;
    std::string extension; ///< "png", "webp", or the source's own extension
};

/// The smallest file found that decodes to exactly the source's pixels, every channel and frame:
/// a JPEG's coefficients re-coded; a PNG, GIF, BMP or TIFF as the smallest PNG form of its pixels;
/// a WebP or 8-bit AVIF as lossless WebP. Outputs carry the photo's information as
/// settings.output allows. Where nothing made is smaller than the source (an animation a PNG
/// cannot hold, a HEIC, deep AVIF or CMYK pixels among them), the source's own bytes. The format
/// and resize settings do not apply: both would change pixels. Throws an exception derived from
/// std::exception when the source cannot be read.
LosslessOutput makeLosslessOutput(const PictureItem& item, const std::string& sourceBytes,
                                  const CompressionSettings& settings);

/// The smallest PNG of the pixels of a PNG file (png): palette where 256 colours or fewer, grey
/// where every pixel is grey, 8 bits where 16-bit samples hold 8-bit values, no alpha where every
/// pixel is opaque, with the row filters and deflate effort of packPng(). Empty when the file is no
/// decodable still PNG.
std::string smallestPng(const std::string& png);
