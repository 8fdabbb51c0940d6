#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Magick {
class Image;
}

/// What goes into an AVIF or HEIC file besides the pixels.
struct HeifMetadata
{
    std::string exif; ///< TIFF-structured EXIF; empty for none
    std::string icc;  ///< the colour profile; empty for none
    std::string xmp;  ///< the XMP packet; empty for none
};

/// The picture encoded by libheif as AVIF (AV1) or HEIC (HEVC) at quality (1..100, as the image
/// library's own HEIF writer takes it), as 8-bit sRGB samples with its transparency when it has
/// any, and the metadata as items of the file (a colour profile only when it describes RGB).
/// Throws PictureError when libheif fails; path only names the output in that error.
std::string encodeHeif(const Magick::Image& picture, bool avif, int quality,
                       const HeifMetadata& metadata, const std::string& path);

/// The metadata attached to the primary picture of the AVIF or HEIC file in bytes (the first of
/// each kind; EXIF from its TIFF header on), read from the file's boxes without decoding any
/// picture data; empty fields where there is none or bytes do not parse. Never throws.
HeifMetadata readHeifMetadata(std::string_view bytes);

/// The transparency of the primary picture of an AVIF or HEIC file: 8-bit alpha samples (255
/// opaque), row after row, as libheif decodes the picture.
struct HeifAlpha
{
    std::vector<unsigned char> samples; ///< empty when the picture has no alpha
    std::size_t columns = 0;
    std::size_t rows = 0;
};

/// The alpha of the AVIF or HEIC file in bytes, which the image library's reader here drops;
/// decodes the picture only when the file says it has alpha. Empty samples when it has none or
/// bytes cannot be decoded. Never throws.
HeifAlpha readHeifAlpha(std::string_view bytes);
