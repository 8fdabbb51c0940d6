#pragma once

#include <string>

/// What a path names, following symbolic links.
enum class FileKind
{
    Missing,   ///< nothing there, a dangling link, or it cannot be examined
    Regular,   ///< a regular file or a link to one
    Directory, ///< a folder or a link to one
    Other,     ///< a named pipe, device or socket: never opened as a picture
};

/// The kind of the path, without opening it (so a named pipe never blocks).
FileKind fileKind(const std::string& path);
