#pragma once

#include <string>
#include <utility>

/// Removes a file when it goes out of scope, unless released first.
class ScopedFile {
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
/// existing name, and returns its path. Throws std::system_error when the folder is unusable.
std::string createTempFile(const std::string& folder, const std::string& prefix, const std::string& extension);

/// Creates a new empty file under the first free candidate of uniqueName() and returns the chosen
/// name, so no other writer can take it meanwhile. Throws NoFreeNameError or std::system_error.
std::string reserveUniqueName(const std::string& folder, const std::string& name);

/// Gives the finished file tempPath the name finalPath without ever replacing an existing entry
/// (a dangling link included) and without a partial file under finalPath. Returns false, leaving
/// tempPath in place, when finalPath is taken; throws std::system_error on other failures.
bool publishFile(const std::string& tempPath, const std::string& finalPath);
