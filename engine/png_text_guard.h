#pragma once

#include <cstddef>
#include <string>

/// Largest text of one PNG text chunk passed on to the image library (1 MiB).
inline constexpr std::size_t maxPngTextBytes = std::size_t(1) << 20;

/// When bytes hold a PNG, removes its text chunks (tEXt, zTXt, iTXt) whose text is longer than
/// maxPngTextBytes once inflated: a few kilobytes can inflate to gigabytes, which the library
/// would decode and copy into every file it writes. Anything else is left as it is.
void dropOversizedPngText(std::string& bytes);
