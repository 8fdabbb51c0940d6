/*
 * Sorts the files behind the given paths into pictures, skipped files and failures. walkPictures
 * passes each argument to one Walker, which sends a folder through walkFolderTree and gets its
 * files back in entry(), or calls entry() itself for a single file. The set of seen paths and the
 * folder visit record last for all arguments, so a file both named and found in a folder is listed
 * once, credited to whichever came first.
 */
#include "app/cli/picture_walk.h"

#include "core/file_kind.h"
#include "core/folder_tree.h"
#include "engine/formats.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

class Walker final : private FolderTreeVisitor
{
public:
    explicit Walker(PictureWalk& walk) : m_walk(walk) {}

    void addArgument(const std::string& given)
    {
        std::error_code error;
        // Absolute paths keep working after the engine changes the working directory.
        const fs::path path = fs::absolute(given, error).lexically_normal();
        const FileKind kind = error ? FileKind::Missing : fileKind(path.string());
        if (kind == FileKind::Directory) {
            // entry() copies this into each picture found during the walk. It is cleared
            // afterwards, or a file argument that follows would be credited to this folder.
            m_addedFolder = path.string();
            walkFolderTree(path, *this, m_visit);
            m_addedFolder.clear();
        } else if (kind == FileKind::Missing) {
            m_walk.failed.push_back({given, "no such file or folder"});
        } else {
            entry(path, kind);
        }
    }

private:
    void enterFolder(const fs::path&) override {}
    void leaveFolder(const fs::path&) override {}

    void folderUnreadable(const fs::path& folder, const std::string& reason) override
    {
        m_walk.failed.push_back({folder.string(), reason});
    }

    // Only the kind is looked at: a named pipe or a device is never opened, so nothing blocks.
    void entry(const fs::path& path, FileKind kind) override
    {
        std::string text = path.string();
        if (!m_seen.insert(text).second) {
            return;
        }
        // The extension is tested before the kind, so a pipe or broken link without a picture's
        // extension counts as skipped, not as failed.
        if (!isSupportedExtension(text)) {
            m_walk.skipped.push_back(std::move(text));
        } else if (kind == FileKind::Regular) {
            m_walk.pictures.push_back({std::move(text), m_addedFolder});
        } else {
            m_walk.failed.push_back({std::move(text), kind == FileKind::Missing
                                                          ? "no such file"
                                                          : "not a regular file"});
        }
    }

    PictureWalk& m_walk;
    std::set<std::string> m_seen;
    FolderTreeVisit m_visit;
    std::string m_addedFolder;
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
