#pragma once

#include <optional>
#include <string>

/// The WebP file in bytes with its metadata laid out as other programs look for it: an XMP chunk
/// the image library here names "XMP\0" gets its proper name "XMP ", and the extended header's
/// ICC, EXIF and XMP flags say which of those chunks the file holds. Anything that is not a whole
/// extended WebP file (a simple one, damaged or cut short) comes back as it is.
std::string withWebpMetadataFlags(std::string bytes);

/// The WebP file in bytes without its EXIF and XMP chunks, its extended header's flags saying so;
/// the picture's data is left as it is. nullopt when bytes are no whole WebP file.
std::optional<std::string> withoutWebpMetadata(const std::string& bytes);
