/*
 * Keeps the cache's whole state in its folder: a file's name is its key, its modification time the
 * last use, its size its share of the limit. Nothing is indexed in memory, so totals are read from
 * disk when needed. A caller asks find() with a key from keyOf(); on a miss it fills a file from
 * newFile() and hands it to store(), which renames it and trims the folder.
 */
#include "engine/result_cache.h"

#include "core/md5.h"
#include "core/text_utils.h"
#include "engine/output_format.h"
#include "engine/safe_files.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct CachedFile
{
    fs::path path;
    fs::file_time_type used;
    std::uint64_t size;
};

std::vector<CachedFile> listFiles(const std::string& folder)
{
    std::vector<CachedFile> files;
    std::error_code error;
    // A folder that cannot be opened gives an empty list instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError)) {
            continue;
        }
        const fs::file_time_type used = entry.last_write_time(entryError);
        const std::uintmax_t size = entry.file_size(entryError);
        if (!entryError) {
            files.push_back({entry.path(), used, size});
        }
    }
    return files;
}

} // namespace

ResultCache::ResultCache(std::string folder, std::uint64_t byteLimit)
    : m_folder(std::move(folder)), m_byteLimit(byteLimit)
{
    // A failure here goes unreported; it shows when newFile() cannot create its file.
    std::error_code ignored;
    fs::create_directories(m_folder, ignored);
}

std::string ResultCache::keyOf(const PictureItem& item, int level, const OutputOptions& options)
{
    const fs::path source(item.sourcePath);
    // The line breaks keep neighbouring fields apart: size 1 with time 23 must not read like size
    // 12 with time 3. An option that changes the output has to be added here, or find() would
    // return a result made with another setting.
    const std::string identity =
        item.sourcePath + '\n' + std::to_string(fs::file_size(source)) + '\n' +
        std::to_string(fs::last_write_time(source).time_since_epoch().count()) + '\n' +
        std::to_string(level) + '\n' + (options.stripMetadata ? "strip" : "keep") + '\n' +
        (options.keepFileDate ? "dated" : "undated") + '\n' + "size " +
        std::to_string(static_cast<int>(options.resize.mode)) + ' ' +
        std::to_string(options.resize.value) + '\n' + "format " +
        std::to_string(static_cast<int>(options.format));
    return md5Hex(identity, HexCase::Lower) + "." +
           extensionOf(itemForFormat(item, options.format).outputName);
}

std::string ResultCache::find(const std::string& key) const
{
    const std::string path = m_folder + key;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return {};
    }
    // The modification time records the last use, which decides what goes first.
    fs::last_write_time(path, fs::file_time_type::clock::now(), error);
    // The path is returned even if the time could not be set; the result then just keeps its older
    // place in the order.
    return path;
}

std::string ResultCache::newFile(const std::string& key) const
{
    // Being in the same folder lets store() rename the file instead of copying it. Until then it
    // counts in bytesHeld() and trim() like any result.
    return createTempFile(m_folder, "partial-", extensionOf(key));
}

std::string ResultCache::store(const std::string& key, const std::string& madePath)
{
    const std::string path = m_folder + key;
    // Replaces a result already stored under the key.
    fs::rename(madePath, path);
    trim(path);
    return path;
}

std::uint64_t ResultCache::bytesHeld() const
{
    std::uint64_t total = 0;
    for (const CachedFile& file : listFiles(m_folder)) {
        total += file.size;
    }
    return total;
}

void ResultCache::trim(const std::string& keep)
{
    std::vector<CachedFile> files = listFiles(m_folder);
    std::uint64_t total = 0;
    for (const CachedFile& file : files) {
        total += file.size;
    }
    std::sort(files.begin(), files.end(),
              [](const CachedFile& a, const CachedFile& b) { return a.used < b.used; });
    const fs::path kept(keep);
    for (const CachedFile& file : files) {
        // With a limit of 100 and files of 40, 50 and 30, oldest first, the total of 120 falls to
        // 80 after one removal and the loop stops.
        if (total <= m_byteLimit) {
            break;
        }
        std::error_code error;
        // The total drops only for a file really removed; one that cannot be deleted is passed
        // over and the next oldest is tried.
        if (file.path != kept && fs::remove(file.path, error)) {
            total -= file.size;
        }
    }
}
