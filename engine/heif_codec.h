#pragma once

#include <string>
#include <string_view>

namespace Magick {
class Image;
}

struct RgbaPixels;

/// What goes into an AVIF or HEIC file besides the pixels.
struct HeifMetadata
{
    std::string exif; ///< TIFF-structured EXIF; empty for none
    std::string icc;  ///< the colour profile; empty for none
    std::string xmp;  ///< the XMP packet; empty for none
};

/// The picture encoded by libheif as AVIF (AV1) or HEIC (HEVC) at quality (1..100, as the image
/// library's own HEIF writer takes it), with its transparency when it has any and the metadata
/// as items of the file. Throws PictureError when libheif fails; path only names the output in
/// that error.
std::string encodeHeif(const Magick::Image& picture, bool avif, int quality,
                       const HeifMetadata& metadata, const std::string& path);

/// The metadata attached to the primary picture of the AVIF or HEIC file in bytes (the first of
/// each kind; EXIF from its TIFF header on), read from the file's boxes without decoding any
/// picture data; empty fields where there is none or bytes do not parse. Never throws.
HeifMetadata readHeifMetadata(std::string_view bytes);

/// Decodes the primary picture of the AVIF or HEIC file in bytes to 8-bit RGBA with libheif, with
/// its transparency, which the image library's reader here drops; false when bytes are no such
/// file or cannot be decoded. Never throws.
bool decodeHeifPixels(std::string_view bytes, RgbaPixels& pixels);
