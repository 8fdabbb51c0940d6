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
