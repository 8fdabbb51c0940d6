#pragma once

#include <cstdint>
#include <string>

/// What tells that a file was changed or replaced since it was read: its size, its modification
/// and status change times and its inode. Any of them differing means it must be read again.
struct FileStamp
{
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileStamp&) const = default;
};

/// The stamp of the file at path; all zero when it cannot be looked at (gone, say).
FileStamp fileStampOf(const std::string& path);
