#pragma once

#include <string>
#include <vector>

/// The JPEG file in bytes with every application segment and comment taken out, except the JFIF
/// header and the Adobe segment (which tells decoders the colour transform), and nothing after the
/// end-of-image marker; the given segments (each complete, marker and length included) go in
/// after the JFIF header, or right after the start-of-image marker. Bytes that do not parse as a
/// JPEG are returned unchanged.
std::string replaceJpegMetadata(const std::string& jpeg, const std::vector<std::string>& segments);

/// One JPEG segment: the marker (0xE0..0xEF for application segments), then a length covering
/// signature and payload. Empty when the segment would exceed the 65,535 bytes JPEG allows.
std::string jpegSegment(unsigned char marker, const std::string& signature,
                        const std::string& payload);

/// True when bytes start with a JPEG start-of-image marker.
bool isJpegData(const std::string& bytes);
