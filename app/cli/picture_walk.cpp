#include "app/cli/picture_walk.h"

#include "engine/formats.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

void addFile(const fs::path& path, PictureWalk& walk, std::set<std::string>& seen)
{
    const std::string text = path.string();
    if (!seen.insert(text).second) {
        return;
    }
    (isSupportedExtension(text) ? walk.pictures : walk.skipped).push_back(text);
}

void addFolder(const fs::path& folder, PictureWalk& walk, std::set<std::string>& seen)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code statusError;
        if (it->is_regular_file(statusError)) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        addFile(file, walk, seen);
    }
}

} // namespace

PictureWalk walkPictures(const std::vector<std::string>& paths)
{
    PictureWalk walk;
    std::set<std::string> seen;
    for (const std::string& given : paths) {
        std::error_code error;
        // Absolute paths keep working after the engine changes the working directory.
        const fs::path path = fs::absolute(given, error).lexically_normal();
        if (error) {
            walk.missing.push_back(given);
        } else if (fs::is_directory(path, error)) {
            addFolder(path, walk, seen);
        } else if (fs::is_regular_file(path, error)) {
            addFile(path, walk, seen);
        } else {
            walk.missing.push_back(given);
        }
    }
    return walk;
}
