#pragma once

#include <string>
#include <vector>

#include "engine/png_chunks.h"

/// The photo's own information that every published file of a picture carries, read once from its
/// source: EXIF (dates, camera, orientation, location) without its thumbnail, the ICC profile, the
/// IPTC record and the standard XMP packet. Editor data, extended XMP, comments and any block over
/// 64 KB other than the colour profile are left behind. Empty fields are absent from the source
/// (or were too big, or unreadable).
struct PhotoMetadata
{
    std::string exif;    ///< TIFF-structured EXIF, as stored after "Exif\0\0"
    std::string iptcIrb; ///< a Photoshop resource block holding the IPTC record only
    std::string xmp;     ///< the standard XMP packet
    std::string icc;     ///< the ICC profile
    std::string pngIccp; ///< the source's own iCCP chunk data when it is a PNG
    /// The source's own gAMA, cHRM and sRGB chunks when it is a PNG: they tell a viewer how its
    /// samples map to colours, so a PNG output without them would show differently.
    std::vector<PngChunk> pngColour;
    bool turned = false; ///< the source's orientation tag says its pixels are stored turned
    /// The program's mark (compression_mark.h) a made file carries; empty for none. Not read
    /// from sources.
    std::string mark;
};

/// The orientation (1 to 8) an EXIF block (TIFF-structured, as stored after "Exif\0\0") states;
/// 0 when it states none or cannot be read. Never throws.
int exifOrientation(const std::string& exif);

/// Prepares the metadata library; once per process, before any thread uses it.
void initPhotoMetadata();

/// What files made from the source (its bytes) keep; with strip only the colour profile and the
/// PNG colour chunks (turned
/// still tells how the source's pixels are stored). Never throws: what cannot be read is left out.
PhotoMetadata readPhotoMetadata(const std::string& sourceBytes, bool strip);

/// The file in bytes (JPEG or PNG, judged by content) with its own metadata replaced by the given
/// one: a JPEG gets EXIF, XMP, ICC and IPTC segments; a PNG gets only gAMA, cHRM, sRGB, iCCP and
/// eXIf chunks. The mark, when given, goes first: a comment segment, a "Software" text chunk. Other
/// formats are returned unchanged.
std::string applyMetadataRule(const std::string& fileBytes, const PhotoMetadata& metadata);
