#pragma once

#include <string>
#include <string_view>

/// Text from outside the program (file names, the image library's messages) as brvcompress
/// prints it: control characters (C0, DEL and C1) and bytes that are no valid UTF-8 become
/// escapes ("\n", "\t", "\r", else "\xNN" for each byte), and a backslash becomes "\\". So a name
/// can neither move the cursor, clear the screen nor set the terminal's title, nor split one
/// picture's line in two, and the escaped text still tells every byte apart.
std::string terminalText(std::string_view text);
