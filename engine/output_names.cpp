/*
 * Finds a free name in a folder by trying variants of the wanted one: uniqueName() counts k up
 * from 0, candidateName() spells each variant, and the first that nameTaken() finds absent is
 * returned.
 */
#include "engine/output_names.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

const std::string suffix = "_brvyasuo";

} // namespace

std::string candidateName(const std::string& name, int k)
{
    if (k == 0) {
        return name;
    }
    // Splits at the last dot, so "a.b.png" with k = 1 gives "a.b_brvyasuo.png"; without a dot the
    // suffix ends the name.
    const auto dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    if (k == 1) {
        return stem + suffix + extension;
    }
    // The plain name and the bare suffix use up k = 0 and 1, so numbering starts at (0) for k = 2.
    return stem + suffix + "(" + std::to_string(k - 2) + ")" + extension;
}

bool nameTaken(const std::string& path)
{
    struct stat info
    {
    };
    // Anything but "no such entry" counts as taken, so an unreadable folder never leads to an
    // overwrite.
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

std::string uniqueName(const std::string& folder, const std::string& name)
{
    for (int k = 0; k < uniqueNameCandidates; ++k) {
        std::string candidate = candidateName(name, k);
        if (!nameTaken(folder + candidate)) {
            return candidate;
        }
    }
    throw NoFreeNameError("no free name for \"" + name + "\" in \"" + folder + "\": all " +
                          std::to_string(uniqueNameCandidates) + " candidate names exist");
}
