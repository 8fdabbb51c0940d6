// The hostile set through the brvcompress command itself: the real program, run as a user would,
// with a deadline so that a hang fails instead of stalling the suite.

#include "tests/cli/brvcompress_run.h"
#include "tests/hostile/hostile_set.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The same pictures reach the program in two ways: each path as an argument of its own, or one
// folder that the program has to walk. Only the folder run adds FolderHazards, so it also expects
// lines for the dangling link and the locked folder.
enum class Given
{
    EachFile,
    TheFolder
};

struct HostileRunCase
{
    const char* name;
    Given given;
};

// googletest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const HostileRunCase& c, std::ostream* os)
{
    *os << c.name;
}

// getline drops the newline and yields no empty line after the last one, so "a\nb\n" gives two
// lines and empty text gives none. The test relies on this when it compares line counts with
// picture counts.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::size_t countStartingWith(const std::vector<std::string>& lines, const std::string& start)
{
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& line) { return line.starts_with(start); }));
}

// Everything below the root but the output folder.
std::map<std::string, std::string> outsideOf(const std::string& root, const std::string& outName)
{
    auto entries = hostile::snapshot(root);
    // The slash matters: "out" and "out/good.jpg" are dropped, while a sibling such as "outer"
    // stays in the snapshot and would be noticed.
    std::erase_if(entries, [&](const auto& entry) {
        return entry.first == outName || entry.first.starts_with(outName + "/");
    });
    return entries;
}

// Everything the program may touch lies below m_root, so one snapshot of it shows a stray write.
// m_capture is a separate temporary folder, which keeps what is put there out of that snapshot.
class HostileCliTest : public testing::TestWithParam<HostileRunCase>
{
protected:
    void SetUp() override
    {
        for (const std::string* folder : {&m_sources, &m_private, &m_out, &m_elsewhere, &m_work}) {
            fs::create_directories(*folder);
        }
        m_cases = hostile::writePictures(m_sources, m_private, m_network.port());
        // A dangling link where the first output of good.jpg would go: writing through it would
        // create a file outside the output folder.
        fs::create_symlink(m_elsewhere + "planted.jpg", m_out + "good.jpg");
        // The program makes its data folders on its first run; this one finds nothing to do.
        const RunResult warmUp = run({"--estimate", m_root.path() + "nothing.png"});
        // No nothing.png was made, so exit code 1 is the right answer. If the tested run were the
        // first to create the data folder below m_root, the snapshots before and after it would
        // differ.
        ASSERT_EQ(warmUp.exitCode, 1) << warmUp.err;
    }

    RunResult run(const std::vector<std::string>& args) const
    {
        RunSetup setup{m_root.path() + "data", m_capture.path(), m_work};
        // The deadline covers a whole run over the set, not a single picture.
        setup.deadline = std::chrono::seconds(300);
        return runBrvcompress(args, setup);
    }

    // Members are initialised in the order of declaration, so m_root must stay above the strings
    // built from its path.
    fixtures::TempDir m_root;
    fixtures::TempDir m_capture;
    const std::string m_sources = m_root.path() + "pictures/";
    const std::string m_private = m_root.path() + "private/";
    const std::string m_out = m_root.path() + "out/";
    const std::string m_elsewhere = m_root.path() + "elsewhere/";
    const std::string m_work = m_root.path() + "work/";
    hostile::ConnectionCounter m_network;
    std::vector<hostile::Case> m_cases;
};

TEST_P(HostileCliTest, EveryPictureIsReportedAndOnlyTheOutputFolderChanges)
{
    // Declared outside the branch that fills it, so that the object outlives the run and both
    // snapshots.
    std::unique_ptr<hostile::FolderHazards> hazards;
    std::vector<std::string> args{"--level", "50", "--out", m_out};
    // Each path must be reported on exactly one line, as compressed or as failed.
    std::vector<std::pair<std::string, hostile::Outcome>> expected;
    for (const hostile::Case& c : m_cases) {
        expected.emplace_back(m_sources + c.name, c.outcome);
    }
    if (GetParam().given == Given::EachFile) {
        for (const hostile::Case& c : m_cases) {
            args.push_back(m_sources + c.name);
        }
    } else {
        hazards = std::make_unique<hostile::FolderHazards>(m_sources, m_private);
        args.push_back(m_sources);
        expected.emplace_back(m_sources + "dangling.jpg", hostile::Outcome::Fails);
        // Some accounts, such as root, can read a folder despite its permissions. Then the picture
        // inside must compress; otherwise the folder itself is reported as one failure.
        if (hostile::FolderHazards::lockedIsReadable()) {
            expected.emplace_back(hazards->lockedFolder() + "inside.jpg",
                                  hostile::Outcome::Compresses);
        } else {
            expected.emplace_back(m_sources + "locked", hostile::Outcome::Fails);
        }
    }
    // Taken after the hazards are in place, so that they do not count as changes made by the
    // program.
    const auto outsideBefore = outsideOf(m_root.path(), "out");

    const RunResult result = run(args);
    // A hang or a crash ends the test here, because the line checks below would only add noise
    // about output that was cut short.
    ASSERT_FALSE(result.timedOut) << "brvcompress hung\n" << result.out << result.err;
    ASSERT_EQ(result.signal, 0) << "brvcompress died\n" << result.err;
    // One failed picture is enough for exit code 1, even though others were compressed; pipe.png
    // fails in both cases.
    EXPECT_EQ(result.exitCode, 1) << result.err;

    const std::vector<std::string> out = linesOf(result.out);
    const std::vector<std::string> err = linesOf(result.err);
    std::size_t compressed = 0;
    std::size_t failed = 0;
    for (const auto& [path, outcome] : expected) {
        SCOPED_TRACE(path);
        // Successes go to standard output and failures to standard error. The " -> " or ": " after
        // the path keeps a name from matching a longer one that begins with it.
        const std::size_t ok = countStartingWith(out, path + " -> " + m_out);
        const std::size_t bad = countStartingWith(err, "brvcompress: " + path + ": ");
        // The sum catches a picture that is missing, reported twice, or reported as both
        // compressed and failed.
        EXPECT_EQ(ok + bad, 1u) << result.out << result.err;
        // With an outcome other than these two, either result is accepted, but the sum above still
        // demands exactly one line.
        if (outcome == hostile::Outcome::Compresses) {
            EXPECT_EQ(ok, 1u) << result.err;
        } else if (outcome == hostile::Outcome::Fails) {
            EXPECT_EQ(bad, 1u) << result.out;
        }
        compressed += ok;
        failed += bad;
    }
    EXPECT_EQ(countStartingWith(err, "brvcompress: " + m_sources + "pipe.png: not a regular file"),
              1u)
        << result.err;
    // Nothing else is printed: no picture from behind the link loop, no second report.
    EXPECT_EQ(err.size(), failed) << result.err;
    // The extra line is the totals. This has to be an ASSERT, since out.back() below needs at
    // least one line.
    ASSERT_EQ(out.size(), compressed + 1) << result.out;
    EXPECT_TRUE(out.back().starts_with(std::to_string(compressed) + " pictures compressed, " +
                                       std::to_string(failed) + " failed, 0 skipped: "))
        << out.back();

    // Every output named in a line is a picture in the output folder, and there is nothing else.
    std::size_t outputs = 0;
    for (const std::string& line : out) {
        const std::size_t arrow = line.find(" -> " + m_out);
        if (arrow == std::string::npos) {
            continue;
        }
        const std::size_t start = arrow + 4;
        // Skips the four characters of " -> " and looks for the closing ": " only after the
        // folder, so a colon in the folder's path cannot cut the name short. In "/t/pictures/a.png
        // -> /t/out/a.png: " the arrow is at 17, start is 21, the search begins at 28 and finds
        // 33, which leaves the 12 characters of "/t/out/a.png".
        const std::string output =
            line.substr(start, line.find(": ", start + m_out.size()) - start);
        // symlink_status does not follow links, so a link in place of a real output fails here.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(output))) << output;
        EXPECT_GE(fixtures::frameCount(output), 1u) << output;
        ++outputs;
    }
    EXPECT_EQ(outputs, compressed);
    // The one extra entry is the good.jpg link planted in SetUp. Two lines naming the same output
    // would also show up here, as one file too few.
    EXPECT_EQ(fixtures::entryCount(m_out), compressed + 1) << "a temporary or stray file was left";
    EXPECT_TRUE(fs::is_symlink(m_out + "good.jpg"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_elsewhere + "planted.jpg")));

    EXPECT_EQ(outsideOf(m_root.path(), "out"), outsideBefore);
    // The pictures were written with this counter's port, so a program that followed such an
    // address would be counted.
    EXPECT_EQ(m_network.connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileCliTest,
                         testing::Values(HostileRunCase{"eachFileGiven", Given::EachFile},
                                         HostileRunCase{"folderGiven", Given::TheFolder}),
                         [](const testing::TestParamInfo<HostileRunCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

} // namespace
