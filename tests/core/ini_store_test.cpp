/*
 * Checks reading and writing single entries of an INI file, mostly through tables of cases run
 * against a fresh config.ini in a temporary folder. Reading strips whitespace inside lines and
 * falls back to a default when the entry is absent or empty. Writing rebuilds the whole file with
 * CRLF line ends, so the tests compare the complete bytes afterwards and not just the changed
 * entry. Refused writes must leave the disk as it was. Integer reads are tested for signs,
 * trailing text and clamping.
 */
#include "core/settings.h"

#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// Returns nothing for a file that cannot be opened and an empty string for an empty one, so a
// missing file cannot pass as an empty result.
std::optional<std::string> readFile(const std::string& path)
{
    // Binary mode keeps line ends as stored, which matters because the write tests tell "\n" from
    // "\r\n".
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& content)
{
    // The temporary stream closes at the end of this statement, so the content is on hand for the
    // next reader. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << content;
}

const std::string bom = "\xEF\xBB\xBF";

} // namespace

struct ReadCase
{
    const char* name;
    std::optional<std::string> file; ///< nothing: no file at all
    const char* key;
    const char* expected;
};

/// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniReadTest : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(IniReadTest, FindsTheValueOrFallsBackToTheDefault)
{
    const ReadCase& c = GetParam();
    fixtures::TempDir folder;
    const std::string path = folder.path() + "config.ini";
    if (c.file) {
        writeFile(path, *c.file);
    }
    // No case stores "dflt" in its file, so getting it back proves that the lookup found no usable
    // value.
    EXPECT_EQ(ReadIniString("App", c.key, "dflt", path), c.expected);
}

// In the first case "[ A p p ]" is read as "[App]" and "p id = 4 5 6" as "pid=456". Only the first
// section of a given name is searched, so an entry in a second [App] is not found. The lambda
// turns each case name into part of the test name, so names must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    ::testing::Values(
        ReadCase{"WhitespaceStrippedInsideLines", "[ A p p ]\r\np id = 4 5 6\r\n", "pid", "456"},
        ReadCase{"PlainEntry", "[App]\npid=123\n", "pid", "123"},
        ReadCase{"LastLineWithoutBreak", "[App]\nsid=007", "sid", "007"},
        ReadCase{"SectionEndsAtNextHeader", "[App]\n[Other]\nfsi=5\n", "fsi", "dflt"},
        ReadCase{"LaterSectionOfSameNameIgnored", "[App]\n[Other]\n[App]\nfsi=5\n", "fsi", "dflt"},
        ReadCase{"LongerKeyDoesNotMatch", "[App]\nfsix=9\n", "fsi", "dflt"},
        ReadCase{"LongerKeySkipped", "[App]\nfsix=9\nfsi=3\n", "fsi", "3"},
        ReadCase{"EmptyValueReadsAsDefault", "[App]\nfsi=\n", "fsi", "dflt"},
        ReadCase{"NamesAreCaseSensitive", "[app]\nFSI=4\n[App]\nFSI=4\n", "fsi", "dflt"},
        ReadCase{"EntryBeforeAnySection", "fsi=4\n[App]\n", "fsi", "dflt"},
        ReadCase{"ByteOrderMarkHidesFirstHeader", bom + "[App]\nfsi=5\n", "fsi", "dflt"},
        ReadCase{"MissingFile", std::nullopt, "fsi", "dflt"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteCase
{
    const char* name;
    std::string file;
    const char* key;
    const char* value;
    std::string expected; ///< the whole file afterwards
};

/// Names the case in test output instead of dumping its bytes.
void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniWriteTest : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(IniWriteTest, RewritesTheFileWithCrLfLines)
{
    const WriteCase& c = GetParam();
    fixtures::TempDir folder;
    const std::string path = folder.path() + "config.ini";
    writeFile(path, c.file);
    // Stops here on failure, since the comparisons below would only repeat it.
    ASSERT_TRUE(WriteIniString("App", c.key, c.value, path));
    EXPECT_EQ(readFile(path), c.expected);
    // The new content is built in the scratch file beside the target, which stays.
    EXPECT_EQ(readFile(path + ".zbk"), c.expected);
}

// Keys are matched after stripping but written as passed in: "f s i=2" becomes "fsi = 1", while
// the header "[ App ]" keeps its spaces. A new entry goes at the end of the first matching
// section, or into a section added at the end of the file. When the last line has no break, as in
// "[App]", it gets one before the entry follows. A byte order mark keeps the first header from
// matching, hence the second [App].
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    ::testing::Values(
        WriteCase{"ReplacesInPlace", "[App]\nx=1\nfsi = 2\ny=2\n", "fsi", "1",
                  "[App]\r\nx=1\r\nfsi = 1\r\ny=2\r\n"},
        WriteCase{"ReplacesStrippedMatch", "[ App ]\r\nf s i=2\r\n", "fsi", "1",
                  "[ App ]\r\nfsi = 1\r\n"},
        WriteCase{"ReplacesEmptyValue", "[App]\nfsi=\n", "fsi", "1", "[App]\r\nfsi = 1\r\n"},
        WriteCase{"KeepsValueSpaces", "[App]\n", "note", "a b c", "[App]\r\nnote = a b c\r\n"},
        WriteCase{"InsertsBeforeNextSection", "[App]\npid=1\n[Other]\nfsi=9\n", "fsi", "1",
                  "[App]\r\npid=1\r\nfsi = 1\r\n[Other]\r\nfsi=9\r\n"},
        WriteCase{"AppendsAtEndOfSection", "[Other]\nx=1\n[App]", "fsi", "1",
                  "[Other]\r\nx=1\r\n[App]\r\nfsi = 1\r\n"},
        WriteCase{"AppendsMissingSection", "[Other]\nx=1", "fsi", "1",
                  "[Other]\r\nx=1\r\n[App]\r\nfsi = 1\r\n"},
        WriteCase{"EmptyFileGetsSection", "", "fsi", "1", "[App]\r\nfsi = 1\r\n"},
        WriteCase{"LongerKeyLeftAlone", "[App]\nfsix=9\n", "fsi", "1",
                  "[App]\r\nfsix=9\r\nfsi = 1\r\n"},
        WriteCase{"OnlyFirstSectionOfSameName", "[App]\nfsi=1\n[App]\nfsi=2\n", "fsi", "7",
                  "[App]\r\nfsi = 7\r\n[App]\r\nfsi=2\r\n"},
        WriteCase{"ByteOrderMarkAddsSecondSection", bom + "[App]\nfsi=5\n", "fsi", "1",
                  bom + "[App]\r\nfsi=5\r\n[App]\r\nfsi = 1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniStoreTest, ValueWithSpacesReadsBackWithout)
{
    fixtures::TempDir folder;
    const std::string path = folder.path() + "config.ini";
    writeFile(path, "[App]\n");
    ASSERT_TRUE(WriteIniString("App", "note", "a b c", path));
    // The file holds "note = a b c"; the spaces are lost in reading, not in writing, so a value
    // with spaces does not survive a round trip.
    EXPECT_EQ(ReadIniString("App", "note", "", path), "abc");
}

TEST(IniStoreTest, WriteToMissingFileFailsAndCreatesNothing)
{
    fixtures::TempDir folder;
    const std::string path = folder.path() + "config.ini";
    EXPECT_FALSE(WriteIniString("App", "fsi", "1", path));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(IniStoreTest, LineBreakInValueIsRefusedAndFileKept)
{
    fixtures::TempDir folder;
    const std::string path = folder.path() + "config.ini";
    writeFile(path, "[App]\nfsi=2\n");
    // Written as is, this value would end its line and start a new section header. The key in the
    // next call is held to the same rule.
    EXPECT_FALSE(WriteIniString("App", "fsi", "1\r\n[Evil]", path));
    EXPECT_FALSE(WriteIniString("App", "f\nsi", "1", path));
    // The bare "\n" line ends show that the file was not rewritten at all, as a successful write
    // would have turned them into "\r\n".
    EXPECT_EQ(readFile(path), "[App]\nfsi=2\n");
}

struct IntCase
{
    const char* name;
    const char* value;
    int32_t expected;
};

/// Names the case in test output instead of dumping its bytes.
void PrintTo(const IntCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniIntTest : public ::testing::TestWithParam<IntCase>
{
};

TEST_P(IniIntTest, TakesSignAndLeadingDigits)
{
    fixtures::TempDir folder;
    const std::string path = folder.path() + "config.ini";
    writeFile(path, std::string("[App]\nn=") + GetParam().value + "\n");
    // The default of 42 differs from 0, which separates two outcomes: text without digits, such as
    // "abc", gives 0, and an empty value gives 42.
    EXPECT_EQ(ReadIniInt("App", "n", 42, path), GetParam().expected);
}

// Values beyond 32 bits are clamped to the nearest limit instead of wrapping. The lower limit is
// written as -2147483647 - 1 because 2147483648 does not fit in an int, and the minus sign is
// applied only after the literal has been given its type.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniIntTest,
    ::testing::Values(IntCase{"Plain", "2", 2}, IntCase{"Negative", "-12", -12},
                      IntCase{"Plus", "+7", 7}, IntCase{"TrailingText", "15abc", 15},
                      IntCase{"NoDigits", "abc", 0}, IntCase{"SignOnly", "-", 0},
                      IntCase{"Huge", "99999999999", 2147483647},
                      IntCase{"HugeNegative", "-99999999999", -2147483647 - 1},
                      IntCase{"EmptyMeansDefault", "", 42}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniStoreTest, IntDefaultWhenFileMissing)
{
    // A file that cannot be found yields the default as it stands, just like an empty value.
    EXPECT_EQ(ReadIniInt("App", "fsi", 1, "/nonexistent/brv/config.ini"), 1);
}
