/*
 * Checks the text helpers for sizes, savings, preview boxes, lower case and paths, mostly through
 * tables of inputs and exact results. Each table has its own case struct and fixture, and some
 * have a PrintTo that names the failing case by its inputs. The file size test alone touches the
 * disk, in a temporary folder.
 */
#include "core/text_utils.h"

#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace {

struct SizeCase
{
    std::uint64_t bytes;
    const char* text;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.bytes;
}

class FormatSizeTest : public testing::TestWithParam<SizeCase>
{
};

TEST_P(FormatSizeTest, PrintsTwoDecimalsAndUnit)
{
    EXPECT_EQ(formatSize(GetParam().bytes), GetParam().text);
}

// The unit is chosen before rounding: 1048575 bytes are just under 1 MB, so they stay in KB and
// print as 1024.00 rather than 1.00 MB.
INSTANTIATE_TEST_SUITE_P(Sizes, FormatSizeTest,
                         testing::Values(SizeCase{0, "0.00 B"}, SizeCase{500, "500.00 B"},
                                         SizeCase{1023, "1023.00 B"}, SizeCase{1024, "1.00 KB"},
                                         SizeCase{1536, "1.50 KB"}, SizeCase{1048575, "1024.00 KB"},
                                         SizeCase{1048576, "1.00 MB"}, SizeCase{2097152, "2.00 MB"},
                                         SizeCase{1073741824, "1.00 GB"},
                                         SizeCase{4294967295u, "4.00 GB"},
                                         // Totals beyond 32 bits, GB the largest unit.
                                         SizeCase{6442450944u, "6.00 GB"},
                                         SizeCase{2199023255552u, "2048.00 GB"}));

struct SavingTextCase
{
    std::uint64_t original;
    std::uint64_t result;
    const char* text;
};

void PrintTo(const SavingTextCase& c, std::ostream* os)
{
    *os << c.original << " -> " << c.result;
}

class FormatSavedPercentTest : public testing::TestWithParam<SavingTextCase>
{
};

TEST_P(FormatSavedPercentTest, NeverZeroOrWholeUnlessExact)
{
    EXPECT_EQ(formatSavedPercent(GetParam().original, GetParam().result), GetParam().text);
}

// Whole percents are rounded, so 1000 to 985 saves 1.5% and prints 2%. Near the ends one decimal
// is kept and held off the limits: 10000 to 4 saves 99.96% but prints 99.9%, and 100000 to 99999
// saves 0.001% but prints 0.1%. Growth follows the same rule with a minus sign. An original of 0
// gives 0%, as there is nothing to divide by.
INSTANTIATE_TEST_SUITE_P(
    Savings, FormatSavedPercentTest,
    testing::Values(SavingTextCase{2000, 500, "75%"}, SavingTextCase{1000, 1000, "0%"},
                    SavingTextCase{1000, 0, "100%"}, SavingTextCase{0, 0, "0%"},
                    SavingTextCase{0, 10, "0%"}, SavingTextCase{1000, 2, "99.8%"},
                    SavingTextCase{10000, 4, "99.9%"}, SavingTextCase{100000, 1, "99.9%"},
                    SavingTextCase{1000, 10, "99%"}, SavingTextCase{1000, 13, "99%"},
                    SavingTextCase{1000, 996, "0.4%"}, SavingTextCase{100000, 99999, "0.1%"},
                    SavingTextCase{1000, 991, "0.9%"}, SavingTextCase{1000, 985, "2%"},
                    SavingTextCase{1000, 1003, "-0.3%"}, SavingTextCase{100000, 100001, "-0.1%"},
                    SavingTextCase{1000, 1100, "-10%"}, SavingTextCase{1000, 2000, "-100%"},
                    SavingTextCase{6442450944u, 1610612736u, "75%"}));

struct BoxCase
{
    double width;
    double height;
    double fittedWidth;
    double fittedHeight;
};

void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height;
}

class FitToBoxTest : public testing::TestWithParam<BoxCase>
{
};

TEST_P(FitToBoxTest, FitsInto395By295KeepingAspect)
{
    double w = GetParam().width;
    double h = GetParam().height;
    // Both arguments are changed in place; without a box given, the limits are 395 by 295.
    fitToBox(w, h);
    EXPECT_NEAR(w, GetParam().fittedWidth, 1e-9);
    EXPECT_NEAR(h, GetParam().fittedHeight, 1e-9);
    // No tolerance here: rounding may not push a side past the box, even slightly.
    EXPECT_LE(w, 395.0);
    EXPECT_LE(h, 295.0);
}

// The tighter side sets the scale. For 800x600, 295/600 is smaller than 395/800, so the height
// becomes 295 and the width 295 / 0.75, about 393.3. Pictures that already fit, such as 300x200,
// keep their size.
INSTANTIATE_TEST_SUITE_P(Boxes, FitToBoxTest,
                         testing::Values(BoxCase{800, 600, 295.0 / 0.75, 295},
                                         BoxCase{4000, 3000, 295.0 / 0.75, 295},
                                         BoxCase{1000, 200, 395, 79}, BoxCase{1000, 100, 395, 39.5},
                                         BoxCase{1960, 1180, 395, 395.0 * 1180 / 1960},
                                         BoxCase{300, 200, 300, 200}, BoxCase{395, 100, 395, 100},
                                         BoxCase{100, 600, 295.0 / 6, 295},
                                         BoxCase{395, 295, 395, 295}));

class FitToLargerBoxTest : public testing::TestWithParam<BoxCase>
{
};

// A larger pane's box: the same rule, never enlarging.
TEST_P(FitToLargerBoxTest, FitsInto542By404KeepingAspect)
{
    double w = GetParam().width;
    double h = GetParam().height;
    fitToBox(w, h, 542, 404);
    EXPECT_NEAR(w, GetParam().fittedWidth, 1e-9);
    EXPECT_NEAR(h, GetParam().fittedHeight, 1e-9);
}

// 1000x100 is limited by width: 542/1000 scales the height to 54.2.
INSTANTIATE_TEST_SUITE_P(Boxes, FitToLargerBoxTest,
                         testing::Values(BoxCase{800, 600, 404.0 / 0.75, 404},
                                         BoxCase{1000, 100, 542, 54.2},
                                         BoxCase{100, 600, 404.0 / 6, 404},
                                         BoxCase{500, 300, 500, 300}));

TEST(TextUtilsTest, AsciiLowerChangesOnlyAToZ)
{
    EXPECT_EQ(asciiLower("Logo.PNG"), "logo.png");
    // The two bytes of the UTF-8 letter stay as they are, and so do @ and [, the direct neighbours
    // of A and Z in ASCII.
    EXPECT_EQ(asciiLower("\xC3\x84pfel[@Z]"), "\xC3\x84pfel[@z]");
    EXPECT_EQ(asciiLower(""), "");
}

TEST(TextUtilsTest, PathParts)
{
    // The folder keeps its trailing slash, so folder and file name join back into the path without
    // adding one.
    EXPECT_EQ(folderOf("/pics/a.png"), "/pics/");
    EXPECT_EQ(folderOf("/a.png"), "/");
    EXPECT_EQ(folderOf("a.png"), "");
    EXPECT_EQ(stemOf("/pics/a.b.png"), "a.b");
    // A dot in a folder name must not count as the start of an extension.
    EXPECT_EQ(stemOf("/pics.d/noext"), "noext");
    EXPECT_EQ(fileNameOf("/pics/a.b.png"), "a.b.png");
    EXPECT_EQ(extensionOf("/pics/a.b.PNG"), "PNG");
    EXPECT_EQ(extensionOf("/pics.d/noext"), "");
}

TEST(TextUtilsTest, FileSizeMeasuresRegularFilesOnly)
{
    fixtures::TempDir dir;
    fixtures::writeBytes(dir.path() + "five", "12345");
    fixtures::writeBytes(dir.path() + "empty", "");
    EXPECT_EQ(fileSize(dir.path() + "five"), 5u);
    EXPECT_EQ(fileSize(dir.path() + "empty"), 0u);
    // 4294967295, the largest 32-bit value, reports failure, which leaves 0 free to mean a file
    // that really is empty.
    EXPECT_EQ(fileSize(dir.path() + "missing"), 4294967295u);
    EXPECT_EQ(fileSize(dir.path()), 4294967295u);
    std::filesystem::create_symlink(dir.path() + "gone", dir.path() + "dangling");
    // The link itself exists, but its target is what gets measured.
    EXPECT_EQ(fileSize(dir.path() + "dangling"), 4294967295u);
}

} // namespace
