#pragma once

#include "collection/picture_store.h"

/// What the list can be put in order by: the columns that hold a value.
enum class PictureSortKey
{
    Name,         ///< file name, in the natural order the folder walk uses
    PixelCount,   ///< width times height
    OriginalSize, ///< the source file's bytes
    Estimate      ///< what a run at the level writes, or what the last run at it wrote
};

/// True when picture a comes before picture b in the list sorted by key at level, smallest first
/// unless descending. A picture whose value is not known (still loading, unreadable, not yet
/// estimated, failed) comes after every known one either way, so the pictures a sort is about
/// stay at the top; equal values fall back to the natural order of the names.
bool sortsBefore(const PictureRecord& a, const PictureRecord& b, PictureSortKey key,
                 bool descending, int level);
