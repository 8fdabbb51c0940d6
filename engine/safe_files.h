#pragma once

#include <string>
#include <utility>

/// Owns a file descriptor and closes it when it goes out of scope.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;

    int get() const { return m_fd; }
    /// Closes the descriptor; returns close()'s result (0 when none was open).
    int close();

private:
    int m_fd;
};

/// Removes a file when it goes out of scope, unless released first.
class ScopedFile
{
public:
    explicit ScopedFile(std::string path = {}) : m_path(std::move(path)) {}
    ~ScopedFile();
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
    ScopedFile(ScopedFile&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}

    const std::string& path() const { return m_path; }
    void reset(std::string path);
    void release() { m_path.clear(); }

private:
    std::string m_path;
};

/// Creates a new empty file folder + prefix + counter value + "." + extension, never through an
/// existing name, and returns its path. Throws PictureError when the folder is unusable.
std::string createTempFile(const std::string& folder, const std::string& prefix,
                           const std::string& extension);

/// Gives the finished file tempPath the name finalPath without ever replacing an existing entry
/// (a dangling link included) and without a partial file under finalPath. Returns false, leaving
/// tempPath in place, when finalPath is taken; throws PictureError on other failures.
bool publishFile(const std::string& tempPath, const std::string& finalPath);
