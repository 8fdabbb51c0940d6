#pragma once

#include "core/file_kind.h"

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

/// True when name a comes before name b in the order people expect of file names: runs of
/// digits compare by their value ("img2" before "img10"), letters A to Z as a to z; names equal
/// by that rule fall back to their bytes, so the order is total.
bool naturalNameLess(const std::string& a, const std::string& b);

/// What walkFolderTree() finds, reported in walking order. Paths are as reached: an entry below
/// a followed link is named through the link.
class FolderTreeVisitor
{
public:
    virtual ~FolderTreeVisitor() = default;

    /// A folder is entered; its entries, its subfolders (each bracketed the same way) and any
    /// listing failure follow before leaveFolder(). A folder that vanished is never entered.
    virtual void enterFolder(const std::filesystem::path& folder) = 0;
    virtual void leaveFolder(const std::filesystem::path& folder) = 0;
    /// An entry that is not a folder: its kind, links followed (a dangling link is Missing).
    virtual void entry(const std::filesystem::path& path, FileKind kind) = 0;
    /// The folder could not be listed, or not to the end; reason says which, with the cause. An
    /// entry of a folder that cannot even be examined (its path is past the system's limit) is
    /// reported here too, by its own path, with the cause as reason.
    virtual void folderUnreadable(const std::filesystem::path& folder,
                                  const std::string& reason) = 0;
};

/// Walks the tree below the folder top by the rule of visit, depth first, each folder's entries
/// in natural name order (naturalNameLess) with subfolders walked where they stand. Folders
/// visit entered before (in an earlier walk given the same visit) are not entered again.
/// Nothing but folders is opened, so a named pipe never blocks; any depth works, as no
/// recursion is used.
void walkFolderTree(const std::filesystem::path& top, FolderTreeVisitor& visitor,
                    FolderTreeVisit& visit);
