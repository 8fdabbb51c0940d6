/*
 * Keeps pictures in an indexed list, with a map from source path to index beside it for quick
 * duplicate tests. Both are changed under one mutex, and an index is good only until the next
 * removal, which moves later entries down by one. Removing and clearing take the entries out under
 * the lock and delete their preview files after releasing it.
 */
#include "collection/picture_list.h"

#include <filesystem>
#include <system_error>

namespace {

void deletePreviewFile(const std::string& path)
{
    if (path.empty())
        return;
    // With an error code, remove() reports a missing or locked file there instead of throwing.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

int PictureList::count() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_entries.size());
}

PictureEntry PictureList::at(int i) const
{
    std::lock_guard lock(m_mutex);
    if (i < 0 || i >= static_cast<int>(m_entries.size()))
        return {};
    return m_entries[i];
}

PictureItem PictureList::itemAt(int i) const
{
    std::lock_guard lock(m_mutex);
    if (i < 0 || i >= static_cast<int>(m_entries.size()))
        return {};
    return m_entries[i].item;
}

void PictureList::append(PictureEntry entry)
{
    std::lock_guard lock(m_mutex);
    // Runs before the push, so the size is the new entry's index, and before the move, which
    // empties the path. emplace() leaves a path already present alone, so the earlier entry stays
    // the one found.
    m_bySource.emplace(entry.item.sourcePath, static_cast<int>(m_entries.size()));
    m_entries.push_back(std::move(entry));
}

void PictureList::replace(int i, const PictureEntry& entry)
{
    std::lock_guard lock(m_mutex);
    if (i < 0 || i >= static_cast<int>(m_entries.size()))
        return;
    // Compared before the overwrite; with the same path the map is left untouched.
    const bool sourceChanged = m_entries[i].item.sourcePath != entry.item.sourcePath;
    m_entries[i] = entry;
    if (sourceChanged) {
        std::erase_if(m_bySource, [i](const auto& pair) { return pair.second == i; });
        reindexFrom(0);
    }
}

void PictureList::removeAt(int i)
{
    PictureEntry removed;
    {
        std::lock_guard lock(m_mutex);
        if (i < 0 || i >= static_cast<int>(m_entries.size()))
            return;
        removed = std::move(m_entries[i]);
        m_entries.erase(m_entries.begin() + i);
        // Entries from i on move down by one, so their indexes are dropped and rebuilt. With paths
        // a, b, c, b, removing entry 1 leaves only a in the map; reindexing then adds c as 1 and
        // the second b as 2.
        std::erase_if(m_bySource, [i](const auto& pair) { return pair.second >= i; });
        reindexFrom(i);
    }
    // The file is deleted outside the lock: workers must never wait on disk work of others.
    deletePreviewFile(removed.item.previewPath);
}

void PictureList::clear()
{
    std::deque<PictureEntry> removed;
    {
        std::lock_guard lock(m_mutex);
        removed.swap(m_entries);
        m_bySource = {};
    }
    for (const PictureEntry& entry : removed)
        deletePreviewFile(entry.item.previewPath);
}

int PictureList::indexOfSource(const std::string& sourcePath) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_bySource.find(sourcePath);
    return found == m_bySource.end() ? -1 : found->second;
}

// The caller holds m_mutex, which cannot be locked twice by one thread.
void PictureList::reindexFrom(int first)
{
    for (int j = first; j < static_cast<int>(m_entries.size()); ++j)
        m_bySource.emplace(m_entries[j].item.sourcePath, j);
}
