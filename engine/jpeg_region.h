#pragma once

#include "engine/picture_pixels.h"
#include "engine/similarity.h"

#include <optional>
#include <string>

/// What decodeJpegRegion() needs to know of a JPEG before decoding it.
struct JpegLayout
{
    std::size_t columns = 0;
    std::size_t rows = 0;
    /// A progressive picture keeps every coefficient of the picture while any part is decoded.
    bool progressive = false;
    /// The orientation its EXIF states (0 for none).
    int orientation = 0;
};

/// The layout of the JPEG held in bytes, or nothing when decodeJpegRegion() would not handle it.
std::optional<JpegLayout> readJpegLayout(const std::string& bytes);

/// Decodes a region of a JPEG held in bytes with the JPEG library's cropped decoding: the rows
/// above the region are skipped without being reconstructed, the rows below are never read and
/// only the blocks around the region's columns are. The region is clipped to the picture.
/// Returns nothing for data this path does not handle (not a JPEG, CMYK, a damaged stream), which
/// the caller then decodes another way.
std::optional<PicturePixels> decodeJpegRegion(const std::string& bytes, PixelRegion region);

/// The luma (Y of its YCbCr, 0..255) of the whole JPEG held in bytes, as stored (not turned), or
/// nothing for data this path does not handle (CMYK, a damaged stream).
std::optional<Plane> decodeJpegLuma(const std::string& bytes);
