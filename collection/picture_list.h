#pragma once

#include "engine/picture_item.h"

#include <QImage>

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

/// One listed picture: the engine's record plus the tile bitmap shown by the tile view.
struct PictureEntry
{
    PictureItem item;
    QImage thumbnail;
    /// Why the picture could not be read when its details were loaded; empty when it was read.
    std::string loadError;
};

/// The window's ordered list of pictures. Every operation takes the lock for its own duration
/// only and hands out copies, so any thread may call it. A picture's identity is its index.
class PictureList
{
public:
    int count() const;
    /// A copy of entry i; an empty entry when i is out of range.
    PictureEntry at(int i) const;
    /// The record of entry i without its bitmap; an empty record when i is out of range.
    PictureItem itemAt(int i) const;
    void append(PictureEntry entry);
    /// Overwrites entry i; ignored when i is out of range.
    void replace(int i, const PictureEntry& entry);
    /// Deletes the preview file of entry i and removes it; ignored when i is out of range.
    void removeAt(int i);
    /// Deletes every preview file and empties the list.
    void clear();
    /// Index of the first entry added from exactly this source path, or -1.
    int indexOfSource(const std::string& sourcePath) const;

private:
    void reindexFrom(int first);

    mutable std::mutex m_mutex;
    // A deque, so adding thousands of pictures never moves the entries already there.
    std::deque<PictureEntry> m_entries;
    // Source path -> index of its first entry, so the duplicate test of adding stays O(1).
    std::unordered_map<std::string, int> m_bySource;
};
