#pragma once

#include <string>
#include <vector>

/// Appends the paths listed in the file `source` ("-": standard input), one a line, to paths.
/// Empty lines are skipped; every other line is a path exactly as written, never an option, a
/// pattern or anything for a shell. False with the reason when the list cannot be read or a line
/// holds a NUL byte, which no path can.
bool readPathList(const std::string& source, std::vector<std::string>& paths, std::string& error);
