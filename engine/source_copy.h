#pragma once

#include <optional>
#include <string>

/// The source's own bytes as a published copy of them holds them. With strip, the photo's
/// information (EXIF, XMP, IPTC) is taken out without encoding the picture again: a JPEG or PNG
/// keeps only its colour profile, a WebP loses its EXIF and XMP chunks. nullopt where strip asks
/// for what cannot be done that way: a source stored turned (without its orientation tag it would
/// show sideways), or one of another format that carries such information (a TIFF, HEIC or AVIF).
std::optional<std::string> publishableSource(const std::string& sourceBytes, bool strip);
