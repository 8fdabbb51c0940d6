#pragma once

#include <string>

// Every file the program makes carries a small mark naming the program and the level, so a
// picture it already compressed is known again and not compressed twice: a comment segment in a
// JPEG, a "Software" text chunk in a PNG, an XMP property in a WebP. The other formats' encoders
// here keep no such text, so their outputs go unmarked.

/// The mark's text for an output made at the level.
std::string compressionMark(int level);

/// The XMP packet of a WebP output: the source's packet (may be empty) with the mark added as a
/// property of its own.
std::string markedXmp(const std::string& sourceXmp, int level);

/// True when the file in bytes (JPEG, PNG or WebP, judged by content) carries the mark.
bool carriesCompressionMark(const std::string& bytes);

/// carriesCompressionMark() on the file at path; false when it cannot be read.
bool fileCarriesCompressionMark(const std::string& path);
