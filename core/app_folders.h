#pragma once

#include <string>

/// Folder of the running executable, without a trailing "/".
std::string GetAppFolder();

/// $XDG_DATA_HOME (or ~/.local/share) + "/BrvPicCompressor/".
std::string GetUserDataFolder();

/// Scratch folder for preview pictures: user data folder + "thumb/".
std::string GetThumbFolder();

/// Scratch folder for working copies and temporary outputs: user data folder + "zip/".
std::string GetZipFolder();

/// Makes the application folder the current directory.
void SetWorkingDirToAppFolder();

/// Creates the user data folder and both scratch folders where missing; failures are ignored.
void EnsureAppFolders();

/// Held by every running instance of the program, window or brvcompress, for its whole life: a
/// shared lock on "scratch.lock" in the user data folder. Taking it makes the folders; an
/// instance that finds no other running first empties both scratch folders of what earlier
/// instances left behind (a killed run's working copies, a killed window's previews). Files of an
/// instance still running are never touched: while any runs, leftovers wait for a later start.
class ScratchFoldersLease
{
public:
    ScratchFoldersLease();
    ~ScratchFoldersLease();
    ScratchFoldersLease(const ScratchFoldersLease&) = delete;
    ScratchFoldersLease& operator=(const ScratchFoldersLease&) = delete;

    /// True when this instance was alone at its start and emptied the scratch folders.
    bool cleaned() const { return m_cleaned; }

private:
    int m_lock = -1;
    bool m_cleaned = false;
};
