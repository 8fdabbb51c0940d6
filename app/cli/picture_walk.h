#pragma once

#include <string>
#include <vector>

/// The files a run works on, found before any output is written.
struct PictureWalk {
    std::vector<std::string> pictures; ///< absolute paths of supported files, without duplicates
    std::vector<std::string> skipped;  ///< files of unsupported formats
    std::vector<std::string> missing;  ///< arguments that are neither a file nor a folder
};

/// Collects the files of the given paths; folders are walked recursively in name order, without
/// following links to folders.
PictureWalk walkPictures(const std::vector<std::string>& paths);
