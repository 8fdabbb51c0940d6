#include "app/cli/picture_walk.h"

#include "core/folder_tree.h"
#include "engine/formats.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// One entry found below a folder: a file with the status of what it names, or a folder that
// could not be read.
struct FoundEntry
{
    fs::path path;
    fs::file_status status;
    std::string folderError;
};

class Walker
{
public:
    explicit Walker(PictureWalk& walk) : m_walk(walk) {}

    void addArgument(const std::string& given)
    {
        std::error_code error;
        // Absolute paths keep working after the engine changes the working directory.
        const fs::path path = fs::absolute(given, error).lexically_normal();
        const fs::file_status status = error ? fs::file_status() : fs::status(path, error);
        if (fs::is_directory(status)) {
            addFolder(path);
        } else if (!fs::exists(status)) {
            m_walk.failed.push_back({given, "no such file or folder"});
        } else {
            addFile(path, status);
        }
    }

private:
    // A folder is listed with a stack rather than recursion, so any depth is fine. Links to
    // folders are followed; the tree rule enters each folder once, so a link loop ends.
    void addFolder(const fs::path& top)
    {
        std::vector<FoundEntry> found;
        std::vector<fs::path> folders{top};
        while (!folders.empty()) {
            const fs::path folder = std::move(folders.back());
            folders.pop_back();
            if (!m_visit.enter(folder)) {
                continue;
            }
            std::error_code error;
            fs::directory_iterator it(folder, error);
            if (error) {
                // A subfolder removed since its parent was listed is simply no longer there.
                if (error != std::errc::no_such_file_or_directory) {
                    found.push_back({folder, {}, "cannot read the folder: " + error.message()});
                }
                continue;
            }
            for (; it != fs::directory_iterator(); it.increment(error)) {
                if (FolderTreeVisit::isHidden(it->path())) {
                    continue;
                }
                std::error_code entryError;
                const fs::file_status own = it->symlink_status(entryError);
                if (entryError) {
                    continue; // vanished since the folder was read
                }
                const fs::file_status target =
                    fs::is_symlink(own) ? fs::status(it->path(), entryError) : own;
                if (fs::is_directory(target)) {
                    folders.push_back(it->path());
                } else {
                    found.push_back({it->path(), target, {}});
                }
            }
            if (error) {
                found.push_back(
                    {folder, {}, "cannot read the folder to the end: " + error.message()});
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const FoundEntry& a, const FoundEntry& b) { return a.path < b.path; });
        for (const FoundEntry& entry : found) {
            if (entry.folderError.empty()) {
                addFile(entry.path, entry.status);
            } else {
                m_walk.failed.push_back({entry.path.string(), entry.folderError});
            }
        }
    }

    // Only the status is looked at: a named pipe or a device is never opened, so nothing blocks.
    void addFile(const fs::path& path, const fs::file_status& status)
    {
        std::string text = path.string();
        if (!m_seen.insert(text).second) {
            return;
        }
        if (!isSupportedExtension(text)) {
            m_walk.skipped.push_back(std::move(text));
        } else if (fs::is_regular_file(status)) {
            m_walk.pictures.push_back(std::move(text));
        } else {
            m_walk.failed.push_back(
                {std::move(text), fs::exists(status) ? "not a regular file" : "no such file"});
        }
    }

    PictureWalk& m_walk;
    std::set<std::string> m_seen;
    FolderTreeVisit m_visit;
};

} // namespace

PictureWalk walkPictures(const std::vector<std::string>& paths)
{
    PictureWalk walk;
    Walker walker(walk);
    for (const std::string& given : paths) {
        walker.addArgument(given);
    }
    return walk;
}
