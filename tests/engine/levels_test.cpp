/*
 * Pins the mapping from a compression level to the encode and palette qualities made by
 * CompressionSettings::forBatch. A table fixes exact values, a sweep checks that neighbouring
 * levels never raise a quality, and the default settings must equal level 5.
 */
#include "engine/compression_settings.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct LevelCase
{
    int level;
    int batchEncode;
    int batchPalette;
};

void PrintTo(const LevelCase& c, std::ostream* os)
{
    *os << "level" << c.level;
}

class LevelMappingTest : public testing::TestWithParam<LevelCase>
{
};

TEST_P(LevelMappingTest, Qualities)
{
    const LevelCase& c = GetParam();
    const CompressionSettings batch = CompressionSettings::forBatch(c.level);
    EXPECT_EQ(batch.encodeQuality, c.batchEncode);
    EXPECT_EQ(batch.paletteQuality, c.batchPalette);
    EXPECT_EQ(batch.baseLow, 65);
    EXPECT_EQ(batch.baseHigh, 70);
}

// Levels outside 0..100 act like the nearest end: -3 gives 70 as level 0 does, and 250 matches
// 100. The two qualities part at level 99, where palette quality drops to 0 while encode quality
// stays at 1.
INSTANTIATE_TEST_SUITE_P(Levels, LevelMappingTest,
                         testing::Values(LevelCase{0, 70, 70}, LevelCase{5, 66, 66},
                                         LevelCase{10, 63, 63}, LevelCase{20, 56, 56},
                                         LevelCase{21, 55, 55}, LevelCase{50, 35, 35},
                                         LevelCase{70, 20, 20}, LevelCase{80, 13, 13},
                                         LevelCase{90, 6, 6}, LevelCase{98, 1, 1},
                                         LevelCase{99, 1, 0}, LevelCase{100, 1, 0},
                                         LevelCase{-3, 70, 70}, LevelCase{250, 1, 0}));

TEST(LevelMappingTest, HigherLevelNeverRaisesAQuality)
{
    // Comparing neighbours is enough, since the order then carries over to levels further apart.
    for (int level = 1; level <= 100; ++level) {
        const auto previous = CompressionSettings::forBatch(level - 1);
        const auto current = CompressionSettings::forBatch(level);
        EXPECT_LE(current.encodeQuality, previous.encodeQuality) << level;
        EXPECT_LE(current.paletteQuality, previous.paletteQuality) << level;
        EXPECT_GE(current.encodeQuality, 1) << level;
    }
}

TEST(LevelMappingTest, DefaultIsLevelFive)
{
    const CompressionSettings settings;
    const CompressionSettings levelFive = CompressionSettings::forBatch(5);
    EXPECT_EQ(settings.encodeQuality, levelFive.encodeQuality);
    EXPECT_EQ(settings.paletteQuality, levelFive.paletteQuality);
}

} // namespace
