/*
 * Decides which of two records comes first for a sort key. Each record is reduced to an optional
 * number; known numbers are compared, unknown ones go last, and ties are settled by name, then by
 * path.
 */
#include "collection/picture_order.h"

#include "core/folder_tree.h"

#include <cstdint>
#include <optional>

namespace {

// Same names in different folders keep their folders' order.
bool nameBefore(const PictureRecord& a, const PictureRecord& b)
{
    if (a.item.fileName != b.item.fileName)
        return naturalNameLess(a.item.fileName, b.item.fileName);
    return naturalNameLess(a.item.sourcePath, b.item.sourcePath);
}

std::optional<std::uint64_t> valueOf(const PictureRecord& record, PictureSortKey key, int level)
{
    const PictureItem& item = record.item;
    const bool known = item.isLoaded && record.loadError.empty();
    switch (key) {
    case PictureSortKey::Name:
        break;
    case PictureSortKey::PixelCount:
        // Widened before multiplying: 70000 x 70000 is 4,900,000,000, more than 32 bits hold.
        if (known)
            return std::uint64_t{item.width} * item.height;
        break;
    case PictureSortKey::OriginalSize:
        if (known)
            return item.originalSize;
        break;
    case PictureSortKey::Estimate: {
        // What the estimate cell shows: a written output's size replaces the estimate.
        if (record.run.state != RunOutcome::None && record.run.level == level) {
            if (record.run.state == RunOutcome::Written)
                return record.run.writtenBytes;
            // A failed run at this level counts as unknown, even if an estimate exists. A run at
            // another level is ignored and the estimate is used.
            break;
        }
        // The level must be within 0 to 100, as the array has 101 entries.
        const std::uint32_t size = record.sizeByLevel[static_cast<std::size_t>(level)];
        if (known && size != 0 && size != PictureRecord::failedEstimate)
            return size;
        break;
    }
    }
    return std::nullopt;
}

} // namespace

bool sortsBefore(const PictureRecord& a, const PictureRecord& b, PictureSortKey key,
                 bool descending, int level)
{
    if (key == PictureSortKey::Name)
        return descending ? nameBefore(b, a) : nameBefore(a, b);
    const std::optional<std::uint64_t> first = valueOf(a, key, level);
    const std::optional<std::uint64_t> second = valueOf(b, key, level);
    // Decided before the direction is looked at, so unknown values stay last when descending too.
    if (first.has_value() != second.has_value())
        return first.has_value();
    if (first && *first != *second)
        return descending ? *first > *second : *first < *second;
    // Ties keep ascending names even in a descending sort.
    return nameBefore(a, b);
}
