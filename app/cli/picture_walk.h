#pragma once

#include <string>
#include <vector>

/// A path the run cannot work on, and why.
struct WalkFailure
{
    std::string path;
    std::string reason;
};

/// A picture file found, and the folder given that holds it.
struct WalkedPicture
{
    std::string path;        ///< absolute path of a supported regular file
    std::string addedFolder; ///< the folder argument it was found in; empty for a file argument
};

/// The files a run works on, found before any output is written.
struct PictureWalk
{
    std::vector<WalkedPicture> pictures; ///< without duplicates, in the order found
    std::vector<std::string> skipped;    ///< files of unsupported formats
    /// Missing arguments, folders that cannot be read, and entries with a picture's extension that
    /// are no regular file (named pipes, devices, sockets, broken links).
    std::vector<WalkFailure> failed;
};

/// Collects the files of the given paths in the order given; folders are walked as the window
/// walks them (walkFolderTree: natural name order, hidden entries left out, links to folders
/// followed, each folder once), opening nothing but folders.
PictureWalk walkPictures(const std::vector<std::string>& paths);
