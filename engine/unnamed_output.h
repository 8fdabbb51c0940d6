#pragma once

#include <string>

#include <time.h>

#include "engine/safe_files.h"

/// A finished output written into its folder without a name (O_TMPFILE), so a run that is killed
/// leaves nothing among the user's files; where the file system has no unnamed files it waits
/// under a hidden temporary name instead. The file goes away with the object unless published.
class UnnamedOutput
{
public:
    /// Creates the file in folder (ending in "/") and writes bytes into it through its descriptor.
    /// extension names the hidden fallback only. Throws PictureError on failure.
    UnnamedOutput(const std::string& folder, const std::string& extension,
                  const std::string& bytes);
    UnnamedOutput(const UnnamedOutput&) = delete;
    UnnamedOutput& operator=(const UnnamedOutput&) = delete;

    /// Gives the file that modification time. Throws PictureError.
    void setModificationTime(const struct timespec& modified);

    /// Gives the file the first free candidate of uniqueName(folder, name), never replacing an
    /// existing entry, and returns its path. Throws NoFreeNameError or PictureError.
    std::string publish(const std::string& name);

private:
    std::string m_folder;
    ScopedFile m_hidden; ///< the hidden name, only where unnamed files are not supported
    FileDescriptor m_fd;
};
