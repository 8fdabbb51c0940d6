#pragma once

#include <cstdint>
#include <string>

#include "engine/output_options.h"
#include "engine/picture_item.h"

/// Results of compressing single pictures kept in a folder of their own, bounded by their total
/// size: the results used longest ago go first. Each result is named by a key made of what it
/// depends on. Not thread-safe; one user at a time.
class ResultCache
{
public:
    /// folder ends in "/" and is created when missing.
    ResultCache(std::string folder, std::uint64_t byteLimit);

    /// The key of the picture's result at the level with the options: its source path, the
    /// source's size and modification time, the level and the options that change the file (size
    /// rule and format included), so a changed source never finds an old result. Its extension
    /// is the output's. Throws std::filesystem::filesystem_error when the source cannot
    /// be examined.
    static std::string keyOf(const PictureItem& item, int level, const OutputOptions& options);

    /// The path of the result stored under key, marked as just used; empty when there is none.
    std::string find(const std::string& key) const;
    /// A new empty file in the cache's folder to make a result in; store() adopts it.
    std::string newFile(const std::string& key) const;
    /// Gives the finished file madePath (from newFile()) the key's name and drops the results
    /// used longest ago until the bound holds again; the new one stays even when it alone is
    /// larger. Returns its path.
    std::string store(const std::string& key, const std::string& madePath);

    /// The bytes of every file in the folder now.
    std::uint64_t bytesHeld() const;
    const std::string& folder() const { return m_folder; }

private:
    void trim(const std::string& keep);

    std::string m_folder;
    std::uint64_t m_byteLimit;
};
