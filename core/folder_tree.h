#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>

/// The one rule for walking a folder tree the user added, shared by the window and the command
/// line: hidden entries (names starting with ".") are left out, and links to folders are
/// followed, each folder being entered only once by its canonical path, so a link loop ends.
class FolderTreeVisit
{
public:
    /// True for an entry this platform hides: its name starts with ".".
    static bool isHidden(const std::filesystem::path& entry);

    /// True the first time a folder is entered. A folder reached again, under its own name or
    /// through a link, gives false. A folder whose canonical path cannot be found counts as new:
    /// listing it fails on its own.
    bool enter(const std::filesystem::path& folder);

private:
    std::unordered_set<std::string> m_entered;
};
