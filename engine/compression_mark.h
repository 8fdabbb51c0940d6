#pragma once

#include <string>

// Every file the program makes carries a small mark naming the program and the level, so a
// picture it already compressed is known again and not compressed twice: a comment segment in a
// JPEG, a "Software" text chunk in a PNG, an XMP property in a WebP, AVIF or HEIC, a comment
// extension in a GIF, the ImageDescription of a TIFF. A BMP has no place for text, so BMP outputs
// go unmarked and are compressed again by a later run.
// A published copy of the source's own bytes (when nothing made was smaller) stays unmarked on
// purpose: the mark would make it larger than its source, and compressing it again gives the same
// copy again, so nothing is lost.

/// The mark's text for an output made at the level.
std::string compressionMark(int level);

/// The XMP packet of a WebP, AVIF or HEIC output: the source's packet (may be empty) with the mark
/// added as a property of its own.
std::string markedXmp(const std::string& sourceXmp, int level);

/// True when the file in bytes (JPEG, PNG, WebP, GIF, TIFF, AVIF or HEIC, judged by content)
/// carries the mark. Reads only the file's structure, never its picture data.
bool carriesCompressionMark(const std::string& bytes);

/// carriesCompressionMark() on the file at path; false when it cannot be read.
bool fileCarriesCompressionMark(const std::string& path);
