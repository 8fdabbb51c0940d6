/*
 * Runs the command-line program with chosen arguments and checks its exit code, its two output
 * streams and the files it leaves behind. A shared fixture gives each test its own temporary
 * folders and passes the arguments on to runBrvcompress; tests that need another working folder,
 * input file or terminal change a copy of the default setup first. The expected exit codes are 0
 * for a finished run, 1 when some picture or path failed and 2 for a usage error. Two
 * parameterized suites reuse the fixture for tables of cases.
 */
#include "resources/string_table.h"
#include "tests/cli/brvcompress_run.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// googletest builds a new fixture object for each test, so files written by one test are not seen
// by the next, though runs within one test share them.
class CommandConventionsTest : public testing::Test
{
protected:
    // Creating "sub" also creates its parent, the pictures folder. The empty subfolder counts as
    // an entry, so a test that adds one picture expects entryCount to be 2.
    void SetUp() override { fs::create_directories(m_pics + "sub"); }

    // Returned by value, so a test can change fields of its copy before a run without touching
    // other runs.
    RunSetup setup() const { return {m_home.path() + "data", m_home.path(), {}}; }
    RunResult run(const std::vector<std::string>& args) const
    {
        return runBrvcompress(args, setup());
    }

    // Counts newline characters, so a last line without one would not be counted.
    static std::size_t lineCount(const std::string& text)
    {
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    fixtures::TempDir m_home;
    fixtures::TempDir m_root;
    // Must stay declared after m_root, since members are initialised in declaration order and this
    // one reads m_root. The trailing slash lets tests append file names directly.
    std::string m_pics = m_root.path() + "pics/";
};

TEST_F(CommandConventionsTest, VersionNamesTheProgramAndItsVersion)
{
    for (const char* option : {"-V", "--version"}) {
        const RunResult result = run({option});
        EXPECT_EQ(result.exitCode, 0) << option << ": " << result.err;
        // The version is read from the string table, so a new version number needs no change here.
        // The whole output is compared, so an extra line would fail the test.
        EXPECT_EQ(result.out, "brvcompress " + uiString("version") + "\n") << option;
        EXPECT_EQ(result.err, "") << option;
    }
}

TEST_F(CommandConventionsTest, HelpNamesEveryOption)
{
    const RunResult result = run({"-h"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The spaces around the last entry keep it from matching the dashes that begin a long option
    // such as "--quiet".
    for (const char* option : {"-l, --level N", "-o, --out DIR", "-j, --jobs N", "-q, --quiet",
                               "-V, --version", "-h, --help", "--from-file FILE", "  --  "}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option << "\n" << result.out;
    }
}

// One bad command line: args leaves out the picture, which the test appends, and text is a part of
// the message expected on standard error.
struct ShortUsageCase
{
    const char* name;
    std::vector<std::string> args;
    const char* text;
};

// The fixture already derives from testing::Test, so only WithParamInterface is added;
// TestWithParam would bring in a second Test base.
class ShortUsageTest : public CommandConventionsTest,
                       public testing::WithParamInterface<ShortUsageCase>
{
};

// Short forms check their values as the long ones do; a bad one is a usage error, nothing runs.
TEST_P(ShortUsageTest, IsAUsageErrorAndWritesNothing)
{
    fixtures::writeJpeg(m_pics + "x.jpg", 32, 24, 90);
    std::vector<std::string> args = GetParam().args;
    // A valid picture comes last, so the bad option is the only reason for the run to stop, and a
    // run that went on would have something to write.
    args.push_back(m_pics + "x.jpg");
    const RunResult result = run(args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find(GetParam().text), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    // The two entries are x.jpg and "sub"; a third would be a result written despite the error.
    EXPECT_EQ(fixtures::entryCount(m_pics), 2u);
}

// The numbers sit just outside the limits: 0 is below the lowest job count of 1, and 101 is above
// the highest level of 100. In "-qj0" the letter q takes no value, so j takes the rest, 0; in
// "-qx" the message names only the letter at fault, not the group.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortUsageTest,
    testing::Values(ShortUsageCase{"jobsApart", {"-j", "0"}, "from 1 to 256"},
                    ShortUsageCase{"levelAttached", {"-l101"}, "from 0 to 100"},
                    ShortUsageCase{"groupedValueLast", {"-qj0"}, "from 1 to 256"},
                    ShortUsageCase{"unknownLetterInGroup", {"-qx"}, "unknown option \"-x\""},
                    ShortUsageCase{"listMissing",
                                   {"--from-file", "/nowhere/list.txt"},
                                   "cannot open the list \"/nowhere/list.txt\""},
                    ShortUsageCase{"listIsAFolder", {"--from-file", "/"}, "cannot read the list"},
                    ShortUsageCase{"listUnnamed", {"--from-file="}, "needs a file"}),
    [](const testing::TestParamInfo<ShortUsageCase>& info) {
        // The name becomes the suffix of the test name, so it must be unique in the table and hold
        // only letters, digits and underscores.
        return std::string(info.param.name);
    });

// The same run spelt short and long writes the same files; the level given does change them.
TEST_F(CommandConventionsTest, ShortFormsDoWhatTheLongFormsDo)
{
    fixtures::writeJpeg(m_pics + "photo.jpg", 160, 120, 95);
    fixtures::writePosterized(m_pics + "a.png", 120, 90);
    const std::string shortOut = m_root.path() + "short/";
    const std::string longOut = m_root.path() + "long/";
    const std::string defaultOut = m_root.path() + "default/";
    // Covers three spellings: a group whose last letter takes the next argument as its value
    // (level 60), a value attached to its letter (2 jobs), and a value given apart.
    const RunResult shortRun = run({"-ql", "60", "-j2", "-o", shortOut, m_pics});
    ASSERT_EQ(shortRun.exitCode, 0) << shortRun.err;
    const RunResult longRun =
        run({"--quiet", "--level=60", "--jobs", "2", "--out", longOut, m_pics});
    ASSERT_EQ(longRun.exitCode, 0) << longRun.err;
    const RunResult defaultRun = run({"-o" + defaultOut, m_pics});
    ASSERT_EQ(defaultRun.exitCode, 0) << defaultRun.err;

    // The output can match although the folders differ, because quiet runs leave out the lines
    // that name single pictures.
    EXPECT_EQ(shortRun.out, longRun.out);
    for (const char* name : {"photo.jpg", "a.png"}) {
        EXPECT_TRUE(fixtures::sameBytes(shortOut + name, longOut + name)) << name;
        // Without this check the test would also pass if both spellings of the level were ignored.
        EXPECT_FALSE(fixtures::sameBytes(shortOut + name, defaultOut + name)) << name;
    }
}

// After "--" an argument that looks like a short option, grouped or not, is a path.
TEST_F(CommandConventionsTest, DoubleDashEndsTheShortFormsToo)
{
    const std::string work = m_root.path() + "work/";
    fs::create_directories(work);
    // The content is a JPEG but the name has no extension, and the run is expected to skip it as
    // unsupported. A skip is not a failure, so the exit code stays 0.
    fixtures::writeJpeg(work + "-q", 48, 32, 95);
    fixtures::writeJpeg(work + "-l90.jpg", 48, 32, 95);
    const std::string out = m_root.path() + "out/";
    // The names must reach the program with their leading dash, so they are given relative to this
    // working folder instead of as full paths.
    RunSetup where = setup();
    where.workDir = work;
    const RunResult result = runBrvcompress({"-o", out, "--", "-l90.jpg", "-q"}, where);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fixtures::isJpegFile(out + "-l90.jpg")) << result.out;
    EXPECT_NE(result.out.find("skipped " + work + "-q: not a supported picture format"),
              std::string::npos)
        << result.out;
}

// --quiet leaves out the lines of pictures done and skipped, never a failure or the totals.
TEST_F(CommandConventionsTest, QuietPrintsOnlyFailuresAndTheTotals)
{
    fixtures::writeJpeg(m_pics + "good.jpg", 160, 120, 95);
    fixtures::writeBytes(m_pics + "broken.png", "no picture");
    fixtures::writeBytes(m_pics + "notes.txt", "not a picture");
    // Puts an already compressed picture into "sub", inside the folder scanned below. It and
    // notes.txt make up the 2 skipped in the totals.
    const RunResult earlier = run({"--out", m_pics + "sub", m_pics + "good.jpg"});
    ASSERT_EQ(earlier.exitCode, 0) << earlier.err;

    // The estimate has to come first: it leaves no files, while the compressing run adds a result
    // to the scanned folder, which would change the counts of a later run.
    for (const char* mode : {"estimated", "compressed"}) {
        std::vector<std::string> args{"-q", m_pics};
        // The conversion to std::string makes this compare the text; two const char pointers would
        // compare addresses.
        if (mode == std::string("estimated")) {
            args.insert(args.begin(), "--estimate");
        }
        const RunResult result = run(args);
        EXPECT_EQ(result.exitCode, 1) << mode;
        EXPECT_EQ(lineCount(result.out), 1u) << mode << "\n" << result.out;
        EXPECT_TRUE(
            result.out.starts_with(std::string("1 picture ") + mode + ", 1 failed, 2 skipped: "))
            << result.out;
        EXPECT_EQ(lineCount(result.err), 1u) << result.err;
        EXPECT_TRUE(result.err.starts_with("brvcompress: " + m_pics + "broken.png: "))
            << result.err;
    }
    // Without an output folder the result is placed beside its source, with a suffix added to the
    // name.
    EXPECT_TRUE(fs::exists(m_pics + "good_brvyasuo.jpg"));
}

// Lines of a list are paths exactly as written, relative to the working folder: never options,
// patterns or "--"; empty lines are skipped; the list's paths follow the arguments.
TEST_F(CommandConventionsTest, PathListsFromAFileOrStandardInput)
{
    const std::string work = m_root.path() + "work/";
    fs::create_directories(work + "sub");
    fixtures::writeJpeg(work + "-l90.jpg", 48, 32, 95);
    fixtures::writeJpeg(work + "ends in a space .jpg", 48, 32, 95);
    fixtures::writeJpeg(work + "sub/a.jpg", 48, 32, 95);
    fixtures::writeGradient(m_pics + "argument.png", 40, 30);
    const std::string list = m_root.path() + "list.txt";
    // Of the five lines, two name real pictures, one is empty, and the pattern and "--" fail as
    // missing paths. sub/a.jpg does exist, so expanding the pattern would produce an a.jpg, which
    // is checked for below.
    fixtures::writeBytes(list, "-l90.jpg\n\nends in a space .jpg\nsub/*.jpg\n--\n");

    for (const bool fromStdin : {false, true}) {
        SCOPED_TRACE(fromStdin ? "standard input" : "file");
        const std::string out = m_root.path() + (fromStdin ? "out-stdin/" : "out-file/");
        RunSetup where = setup();
        where.workDir = work;
        if (fromStdin) {
            where.stdinFile = list;
        }
        // A list named "-" is read from standard input, which the setup connects to the same file,
        // so both rounds expect the same results.
        const RunResult result = runBrvcompress(
            {"--from-file", fromStdin ? "-" : list, "-o", out, m_pics + "argument.png"}, where);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        // The three are argument.png and the two pictures named in the list.
        EXPECT_EQ(fixtures::entryCount(out), 3u) << result.out;
        EXPECT_TRUE(fixtures::isJpegFile(out + "-l90.jpg")) << result.out;
        EXPECT_TRUE(fixtures::isJpegFile(out + "ends in a space .jpg")) << result.out;
        EXPECT_FALSE(fs::exists(out + "a.jpg"));
        EXPECT_NE(result.err.find("brvcompress: sub/*.jpg: no such file or folder"),
                  std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("brvcompress: --: no such file or folder"), std::string::npos)
            << result.err;
        const std::size_t argumentLine = result.out.find(m_pics + "argument.png -> ");
        ASSERT_NE(argumentLine, std::string::npos) << result.out;
        EXPECT_LT(argumentLine, result.out.find(work + "-l90.jpg -> ")) << result.out;
        EXPECT_NE(result.out.find("3 pictures compressed, 2 failed, 0 skipped"), std::string::npos)
            << result.out;
    }

    // An empty list is a run with nothing to do; a NUL byte, which no path holds, stops the run.
    fixtures::writeBytes(list, "\n\n");
    // The list is the only source of paths here, so the totals show 0 for each count and the exit
    // code is 0.
    const RunResult empty = run({"--from-file", list});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_TRUE(empty.out.starts_with("0 pictures compressed, 0 failed, 0 skipped")) << empty.out;
    // The NUL is added as a one-character string because a literal would end at it when appended.
    // The text before it is the path of a real picture, so a reader that stopped at the NUL would
    // compress that picture; the entry count at the end shows that nothing was written.
    fixtures::writeBytes(list, m_pics + "argument.png" + std::string(1, '\0') + "x\n");
    const RunResult withNul = run({"--from-file", list});
    EXPECT_EQ(withNul.exitCode, 2);
    EXPECT_NE(withNul.err.find("line 1 of the list \"" + list + "\" holds a NUL byte"),
              std::string::npos)
        << withNul.err;
    EXPECT_EQ(fixtures::entryCount(m_pics), 2u);
}

// Conditions of one run and whether the progress line is expected under them.
struct ProgressCase
{
    const char* name;
    bool onTerminal;
    bool quiet;
    int pictures;
    bool shown;
};

class ProgressTest : public CommandConventionsTest, public testing::WithParamInterface<ProgressCase>
{
};

// The progress line goes to standard error while it is a terminal, for a run of several pictures:
// redrawn in place with the count done and the time left, and cleared at the end.
TEST_P(ProgressTest, ShowsOnATerminalOnly)
{
    const ProgressCase& test = GetParam();
    // A different seed for each picture gives each its own content.
    for (int i = 0; i < test.pictures; ++i) {
        fixtures::writeNoise(m_pics + "p" + std::to_string(i) + ".png", 96, 64,
                             static_cast<std::uint32_t>(i + 1));
    }
    RunSetup where = setup();
    where.stderrOnTerminal = test.onTerminal;
    std::vector<std::string> args{"--estimate", m_pics};
    if (test.quiet) {
        args.insert(args.begin(), "-q");
    }
    const RunResult result = runBrvcompress(args, where);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Escape sequences belong to the progress line alone and must not reach standard output,
    // whatever standard error is connected to.
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << result.out;
    if (!test.shown) {
        EXPECT_EQ(result.err, "");
        return;
    }
    const std::string total = std::to_string(test.pictures);
    // The sequence returns to the start of the line and erases to its end; it comes before each
    // redraw and once more to clear. The first line has no time left, as no picture is done to
    // judge by.
    EXPECT_TRUE(result.err.starts_with("\r\x1b[K0 of " + total + " done\r\x1b[K")) << result.err;
    for (int done = 1; done < test.pictures; ++done) {
        // With 4 pictures this looks for "1 of 4", "2 of 4" and "3 of 4", each with a time such as
        // "5 s" or "1 min 5 s". The bracket is escaped because it would open a character class in
        // the pattern.
        const std::regex line("\r\x1b\\[K" + std::to_string(done) + " of " + total +
                              " done, about (\\d+ s|\\d+ min \\d+ s) left\r\x1b\\[K");
        EXPECT_TRUE(std::regex_search(result.err, line)) << done << "\n" << result.err;
    }
    // The full count, "4 of 4", is not drawn: the line is cleared when the last picture is done.
    EXPECT_EQ(result.err.find(total + " of " + total), std::string::npos) << result.err;
    EXPECT_TRUE(result.err.ends_with("left\r\x1b[K")) << result.err;
}

// The first case meets all conditions; each of the others changes just one of them, so a failure
// points to the condition that was ignored.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressTest,
                         testing::Values(ProgressCase{"terminal", true, false, 4, true},
                                         ProgressCase{"quiet", true, true, 4, false},
                                         ProgressCase{"onePicture", true, false, 1, false},
                                         ProgressCase{"file", false, false, 4, false}),
                         [](const testing::TestParamInfo<ProgressCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
