/*
 * Checks the comparison that orders pictures, one pair of records at a time. Small builders make
 * records in the states that matter (loaded, not loaded, unreadable, written), and each case
 * states whether the first record precedes the second when sorting ascending and when sorting
 * descending. The two answers are kept apart because they aren't always opposites: pictures
 * without a usable value stay last in both directions, and ties fall back to the name in both.
 */
#include "collection/picture_order.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// The level handed to every comparison; estimates are stored under it, and a written size counts
// only if it was made at it.
constexpr int level = 5;

/// A loaded picture: its name, pixel size, file size and estimate at the level (0: not yet).
PictureRecord loaded(const std::string& name, std::uint32_t width, std::uint32_t height,
                     std::uint32_t bytes, std::uint32_t estimate)
{
    PictureRecord record;
    record.item.fileName = name;
    record.item.sourcePath = "/pictures/" + name;
    record.item.width = width;
    record.item.height = height;
    record.item.originalSize = bytes;
    record.item.isLoaded = true;
    record.sizeByLevel[level] = estimate;
    return record;
}

// Has just a name and a path, leaving isLoaded at its default.
PictureRecord notLoaded(const std::string& name)
{
    PictureRecord record;
    record.item.fileName = name;
    record.item.sourcePath = "/pictures/" + name;
    return record;
}

// Marked as loaded although it failed, so only the error text sets it apart from a picture that
// has real values.
PictureRecord unreadable(const std::string& name)
{
    PictureRecord record = notLoaded(name);
    record.item.isLoaded = true;
    record.loadError = "not a picture";
    return record;
}

// Takes the record by value and leaves its estimate in place, so a case can show which of the two
// sizes wins: with an estimate of 900 and 50 bytes written at level 5, the record sorts as 50,
// before one estimated at 80. Written at level 6, it still sorts as 900, after it.
PictureRecord written(PictureRecord record, std::uint64_t bytes, int atLevel)
{
    record.run.state = RunOutcome::Written;
    record.run.writtenBytes = bytes;
    record.run.level = atLevel;
    return record;
}

// Both flags false means the first record goes last in either direction; both true means a tie
// settled by name, which descending order doesn't turn round. For pixel count, 100 x 100 is 10000
// and 1000 x 5 is 5000, so the narrower picture is the larger: false, then true.
struct OrderCase
{
    const char* what;
    PictureRecord first;
    PictureRecord second;
    PictureSortKey key;
    bool firstComesFirst;         ///< smallest first
    bool firstComesFirstReversed; ///< largest first
};

class PictureOrderTest : public testing::TestWithParam<OrderCase>
{
};

TEST_P(PictureOrderTest, PuttingTwoPicturesInOrder)
{
    const OrderCase& order = GetParam();
    EXPECT_EQ(sortsBefore(order.first, order.second, order.key, false, level),
              order.firstComesFirst);
    EXPECT_EQ(sortsBefore(order.first, order.second, order.key, true, level),
              order.firstComesFirstReversed);
    // The order is strict: never both ways.
    for (const bool descending : {false, true}) {
        EXPECT_FALSE(sortsBefore(order.first, order.second, order.key, descending, level) &&
                     sortsBefore(order.second, order.first, order.key, descending, level));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureOrderTest,
    testing::Values(OrderCase{"digits by their value", notLoaded("img2.png"),
                              notLoaded("img10.png"), PictureSortKey::Name, true, false},
                    OrderCase{"letters whatever their case", notLoaded("a.png"), notLoaded("B.png"),
                              PictureSortKey::Name, true, false},
                    OrderCase{"same name by folder", notLoaded("x.png"),
                              [] {
                                  // Same file name under another folder: "/pictures/x.png"
                                  // precedes "/q/x.png", so the path settles what the name can't.
                                  PictureRecord other = notLoaded("x.png");
                                  other.item.sourcePath = "/q/x.png";
                                  return other;
                              }(),
                              PictureSortKey::Name, true, false},
                    OrderCase{"pixel count, not width", loaded("a", 100, 100, 1, 1),
                              loaded("b", 1000, 5, 1, 1), PictureSortKey::PixelCount, false, true},
                    OrderCase{"original size", loaded("a", 1, 1, 300, 1),
                              loaded("b", 1, 1, 2000, 1), PictureSortKey::OriginalSize, true,
                              false},
                    OrderCase{"estimate at the level", loaded("a", 1, 1, 1, 900),
                              loaded("b", 1, 1, 1, 80), PictureSortKey::Estimate, false, true},
                    OrderCase{"written size replaces the estimate",
                              written(loaded("a", 1, 1, 1, 900), 50, level),
                              loaded("b", 1, 1, 1, 80), PictureSortKey::Estimate, true, false},
                    OrderCase{"a write at another level does not count",
                              written(loaded("a", 1, 1, 1, 900), 50, level + 1),
                              loaded("b", 1, 1, 1, 80), PictureSortKey::Estimate, false, true},
                    OrderCase{"not estimated yet goes last either way", loaded("a", 1, 1, 1, 0),
                              loaded("b", 1, 1, 1, 80), PictureSortKey::Estimate, false, false},
                    OrderCase{"failed estimate goes last either way",
                              loaded("a", 1, 1, 1, PictureRecord::failedEstimate),
                              loaded("b", 1, 1, 1, 80), PictureSortKey::Estimate, false, false},
                    OrderCase{"not loaded goes last either way", notLoaded("a"),
                              loaded("b", 9, 9, 9, 9), PictureSortKey::PixelCount, false, false},
                    OrderCase{"unreadable goes last either way", unreadable("a"),
                              loaded("b", 9, 9, 9, 9), PictureSortKey::OriginalSize, false, false},
                    OrderCase{"equal values by name, never reversed", loaded("img2", 5, 5, 7, 9),
                              loaded("img10", 5, 5, 7, 9), PictureSortKey::OriginalSize, true,
                              true}),
    [](const testing::TestParamInfo<OrderCase>& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes an underscore: "pixel count, not width" turns into "pixel_count__not_width". The
        // cast keeps isalnum defined for negative char values.
        std::string name = info.param.what;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

} // namespace
