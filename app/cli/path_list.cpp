/*
 * Appends the non-empty lines of a file or of standard input to the paths, stopping at the first
 * line with a NUL byte or at a read error.
 */
#include "app/cli/path_list.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

namespace {

bool readLines(std::istream& in, const std::string& shownName, std::vector<std::string>& paths,
               std::string& error)
{
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        // Empty lines count too, so the number in the message matches the line seen in an editor.
        ++number;
        // A NUL would cut the path short where the system reads it, naming another file.
        if (line.find('\0') != std::string::npos) {
            error = "line " + std::to_string(number) + " of " + shownName +
                    " holds a NUL byte; the list takes one path a line";
            return false;
        }
        if (!line.empty()) {
            paths.push_back(std::move(line));
        }
    }
    // getline also stops at the normal end of input; badbit is what tells a read error from it.
    if (in.bad()) {
        error = "cannot read " + shownName + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

bool readPathList(const std::string& source, std::vector<std::string>& paths, std::string& error)
{
    if (source == "-") {
        return readLines(std::cin, "standard input", paths, error);
    }
    const std::string shownName = "the list \"" + source + "\"";
    std::ifstream file(source, std::ios::binary);
    if (!file) {
        error = "cannot open " + shownName + ": " + std::strerror(errno);
        return false;
    }
    return readLines(file, shownName, paths, error);
}
