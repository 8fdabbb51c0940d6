/*
 * Tests brvcompress from outside, as a user would meet it: pictures are generated in a temporary
 * folder, the built program runs on them as a child process, and its exit code, printed lines and
 * files are checked. The shared fixture gives a test its own picture tree and data home, so the
 * scratch folder can be inspected as well. Several tests run a batch and then an estimate with the
 * same options and compare the two through the printed lines. Others hold the scratch lock, or use
 * the killWhen callback to act while the program is working.
 */
#include "core/text_utils.h"
#include "engine/heif_codec.h"
#include "engine/similarity.h"
#include "tests/cli/brvcompress_run.h"
#include "tests/support/fixtures.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Shared ground of the tests: a picture folder to run on, and a separate home for the program's
// data and captured output.
class BrvcompressTest : public testing::Test
{
protected:
    // Makes pics/ and pics/sub/ in one go; the sub folder counts as one entry wherever a test
    // counts what is in m_pics.
    void SetUp() override { fs::create_directories(m_pics + "sub"); }

    // Runs the program with its own data home, so its scratch folder can be inspected.
    RunResult run(const std::vector<std::string>& args) const
    {
        // The empty third value is workDir, so the program runs in the test's own folder; the
        // default deadline applies.
        return runBrvcompress(args, {m_home.path() + "data", m_home.path(), {}});
    }

    // Follows from the data home that run() passes; change the two together.
    std::string zipFolder() const { return m_home.path() + "data/BrvPicCompressor/zip/"; }

    // Five pictures and one text file, which is where the totals "5 pictures" and "1 skipped" in
    // the tests come from.
    void makePictures()
    {
        fixtures::writePosterized(m_pics + "a.png", 120, 90);
        fixtures::writeNoise(m_pics + "noise.png", 80, 60);
        fixtures::writeJpeg(m_pics + "photo.jpg", 160, 120, 95);
        fixtures::writeGradient(m_pics + "b.bmp", 60, 40);
        fixtures::writeGif(m_pics + "sub/c.gif", 2);
        fixtures::writeBytes(m_pics + "notes.txt", "not a picture");
    }

    // Maps each file's path to its bytes, so comparing two snapshots shows changed, added and
    // missing files alike.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_pics)) {
            if (entry.is_regular_file()) {
                files[entry.path().string()] = fixtures::readBytes(entry.path().string());
            }
        }
        return files;
    }

    // Kept apart from m_root so that captured output and scratch files never turn up among the
    // pictures.
    fixtures::TempDir m_home;
    fixtures::TempDir m_root;
    // Built from m_root, so it has to be declared after it.
    std::string m_pics = m_root.path() + "pics/";
};

TEST_F(BrvcompressTest, TwoRunsNeverReplaceAFileAndEveryOutputDecodes)
{
    makePictures();
    // Taken before the first run, so it holds the sources alone and none of the outputs.
    const auto sources = snapshot();

    const RunResult first = run({m_pics});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The first run's outputs are in the folder too; --again takes them as well.
    const RunResult second = run({"--again", "--level", "30", m_pics});
    ASSERT_EQ(second.exitCode, 0) << second.err;

    // A PNG or JPEG source already owns its name, so its output gets _brvyasuo and the next one
    // for that name (0). b.bmp and c.gif become JPEG, whose name is still free in the first run:
    // b.jpg comes first and b_brvyasuo.jpg only in the second.
    for (const char* name :
         {"a_brvyasuo.png", "a_brvyasuo(0).png", "noise_brvyasuo.png", "photo_brvyasuo.jpg",
          "photo_brvyasuo(0).jpg", "b.jpg", "b_brvyasuo.jpg", "sub/c.jpg", "sub/c_brvyasuo.jpg"}) {
        const std::string path = m_pics + name;
        EXPECT_EQ(fixtures::frameCount(path), 1u) << name;
    }
    EXPECT_TRUE(fixtures::isPngFile(m_pics + "a_brvyasuo.png"));
    EXPECT_TRUE(fixtures::isJpegFile(m_pics + "b.jpg"));
    // Compared inside EXPECT_TRUE so that a failure prints the path and not two binary files.
    for (const auto& [path, bytes] : sources) {
        EXPECT_TRUE(fixtures::readBytes(path) == bytes) << path << " changed";
    }
    EXPECT_EQ(fixtures::entryCount(zipFolder()), 0u);

    EXPECT_NE(first.out.find("skipped " + m_pics + "notes.txt"), std::string::npos) << first.out;
    // The temporary path is used inside a pattern, so each special character in it gets a
    // backslash first: "x.y" becomes "x\.y". The saving may carry a minus sign, for an output
    // larger than its source.
    const std::regex line(
        std::regex_replace(m_pics, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
        R"(a\.png -> .*/a_brvyasuo\.png: \d+\.\d\d K?B -> \d+\.\d\d K?B, -?\d+(\.\d)?% saved\n)");
    EXPECT_TRUE(std::regex_search(first.out, line)) << first.out;
    EXPECT_NE(first.out.find("5 pictures compressed, 0 failed, 1 skipped: "), std::string::npos)
        << first.out;
}

// The other common spellings of TIFF and JPEG names are compressed like the usual ones; a PDF,
// which only an external program could read, is listed as skipped instead of failing.
TEST_F(BrvcompressTest, CommonSpellingsAreCompressedAndAPdfIsSkipped)
{
    fixtures::writeGradient(m_pics + "scan.tif", 120, 90, false, "tiff");
    fixtures::writeJpeg(m_pics + "old.jpe", 80, 60, 95);
    fixtures::writeJpeg(m_pics + "cam.JFIF", 70, 50, 95);
    fixtures::writeJpeg(m_pics + "web.jif", 60, 40, 95);
    fixtures::writeBytes(m_pics + "doc.pdf",
                         "%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n");

    const RunResult result = run({m_pics});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The widths all differ, so a matching width also shows that each output was made from its own
    // source.
    const std::vector<std::pair<std::string, std::size_t>> outputs{
        {"scan.jpg", 120}, {"old.jpg", 80}, {"cam.jpg", 70}, {"web.jpg", 60}};
    for (const auto& [name, width] : outputs) {
        ASSERT_TRUE(fixtures::isJpegFile(m_pics + name)) << name << "\n" << result.out;
        EXPECT_EQ(fixtures::readImage(m_pics + name).columns(), width) << name;
    }
    EXPECT_NE(result.out.find("skipped " + m_pics + "doc.pdf: not a supported picture format"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("4 pictures compressed, 0 failed, 1 skipped: "), std::string::npos)
        << result.out;
}

TEST_F(BrvcompressTest, OutFolderCollectsOutputsAndLeavesSourcesAlone)
{
    makePictures();
    const auto sources = snapshot();
    // Neither made nor here exists yet, so the program has to create both levels.
    const std::string out = m_root.path() + "made/here";
    const RunResult result = run({"--level=60", "--out", out, m_pics + "a.png", m_pics + "sub"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Colour type 3 is PNG's indexed colour: the output was reduced to a palette.
    EXPECT_EQ(fixtures::pngColourType(out + "/a.png"), 3);
    EXPECT_EQ(fixtures::frameCount(out + "/c.jpg"), 1u);
    // One output for a.png and one for the picture in sub; anything more would be a leftover.
    EXPECT_EQ(fixtures::entryCount(out), 2u);
    EXPECT_EQ(snapshot(), sources);
}

TEST_F(BrvcompressTest, EstimateWritesNothingTheUserKeeps)
{
    makePictures();
    const auto sources = snapshot();
    const RunResult result = run({"--estimate", "--level", "70", m_pics});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The snapshot covers the whole tree, so an output written beside a source would fail here
    // too.
    EXPECT_EQ(snapshot(), sources);
    EXPECT_EQ(fixtures::entryCount(zipFolder()), 0u);
    EXPECT_NE(result.out.find(m_pics + "photo.jpg: "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(" -> about "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("5 pictures estimated, 0 failed, 1 skipped"), std::string::npos)
        << result.out;
}

// A person reading the errors of a long run must know which picture each line is about: the
// palette encoder's fallbacks say nothing, and the library's words lose its internals.
TEST_F(BrvcompressTest, EveryErrorLineNamesTheProgramAndThePicture)
{
    fixtures::writeNoise(m_pics + "noise.png", 96, 96);
    fixtures::writeGradient(m_pics + "whole.png", 64, 64);
    // Half of a valid PNG has a proper start and then breaks off, which fails later than a file
    // that is no picture at all. The whole one is removed once it has been cut.
    const std::string whole = fixtures::readBytes(m_pics + "whole.png");
    fixtures::writeBytes(m_pics + "half.png", whole.substr(0, whole.size() / 2));
    fs::remove(m_pics + "whole.png");
    fixtures::writeBytes(m_pics + "broken.jpg", "no picture");
    const std::vector<std::string> pictures{m_pics + "noise.png", m_pics + "half.png",
                                            m_pics + "broken.jpg", m_pics + "missing.png"};
    std::vector<std::string> args{"--level", "0"};
    args.insert(args.end(), pictures.begin(), pictures.end());
    const RunResult result = run(args);
    EXPECT_EQ(result.exitCode, 1);
    std::istringstream lines(result.err);
    int failures = 0;
    for (std::string line; std::getline(lines, line);) {
        const bool named = std::any_of(pictures.begin(), pictures.end(), [&](const auto& path) {
            return line.starts_with("brvcompress: " + path + ": ");
        });
        EXPECT_TRUE(named) << line;
        // ImageMagick ends its own messages with " @ " and a place in its source code; that part
        // must not reach the user.
        EXPECT_EQ(line.find(" @ "), std::string::npos) << line;
        EXPECT_EQ(line.find("`picture"), std::string::npos) << line;
        ++failures;
    }
    // half.png, broken.jpg and missing.png give one line each. noise.png succeeds and must add
    // none, whatever the encoder tried on the way.
    EXPECT_EQ(failures, 3) << result.err;
}

TEST_F(BrvcompressTest, FailedPictureIsReportedAndTheRunGoesOn)
{
    fixtures::writeBytes(m_pics + "broken.jpg", "no picture");
    fixtures::writeJpeg(m_pics + "good.jpg", 64, 48, 90);
    const RunResult result =
        run({m_pics + "broken.jpg", m_pics + "missing.png", m_pics + "good.jpg"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("brvcompress: " + m_pics + "broken.jpg: "), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(m_pics + "missing.png: no such file or folder"), std::string::npos)
        << result.err;
    EXPECT_TRUE(fs::exists(m_pics + "good_brvyasuo.jpg"));
    EXPECT_FALSE(fs::exists(m_pics + "broken_brvyasuo.jpg"));
    // The four are sub, broken.jpg, good.jpg and good_brvyasuo.jpg; missing.png never existed.
    EXPECT_EQ(fixtures::entryCount(m_pics), 4u) << "a partial or temporary file was left";
    EXPECT_NE(result.out.find("1 picture compressed, 2 failed, 0 skipped"), std::string::npos)
        << result.out;
}

TEST_F(BrvcompressTest, AFolderPastThePathLimitIsANamedFailure)
{
    const std::string deep = fixtures::makeFolderPastPathLimit(m_pics);
    fixtures::writeJpeg(m_pics + "good.jpg", 64, 48, 90);
    const RunResult result = run({"--estimate", m_pics});
    EXPECT_EQ(result.exitCode, 1);
    // The folder must count as a failure, not be passed over like a file of an unknown type.
    EXPECT_EQ(result.out.find("not a supported picture format"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("brvcompress: " + deep), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(": its path is longer than the system allows\n"), std::string::npos)
        << result.err;
    EXPECT_NE(result.out.find("1 picture estimated, 1 failed, 0 skipped"), std::string::npos)
        << result.out;
}

// Names are printed with their control characters escaped: none reaches the terminal (no
// cleared screen, no title set), and each picture keeps to one line, on stdout and on stderr.
TEST_F(BrvcompressTest, ControlCharactersInNamesArePrintedEscaped)
{
    // name holds the bytes of the file name on disk, shown the form expected in the output.
    struct Named
    {
        std::string name;
        std::string shown;
    };
    // Escape, newline, tab and return are control characters. The bytes c2 9b are U+009B in UTF-8,
    // a control character beyond ASCII, and a lone e9 is not valid UTF-8. The backslash is doubled
    // so that a real one cannot be taken for an escape, while printable UTF-8 stays as it is. The
    // c1 literal is split because a hex escape takes every hex digit that follows and would
    // swallow the 2.
    const std::vector<Named> pictures = {
        {"clear\x1b[2Jscreen.jpg", "clear\\x1b[2Jscreen.jpg"},
        {"title\x1b]0;owned\x07.jpg", "title\\x1b]0;owned\\x07.jpg"},
        {"two\nlines.jpg", "two\\nlines.jpg"},
        {"tab\tand\rreturn.jpg", "tab\\tand\\rreturn.jpg"},
        {"c1\xc2\x9b"
         "2J.jpg",
         "c1\\xc2\\x9b2J.jpg"},
        {"latin1 \xe9t\xe9.jpg", "latin1 \\xe9t\\xe9.jpg"},
        {"back\\slash.jpg", "back\\\\slash.jpg"},
        {"照片 ünï.jpg", "照片 ünï.jpg"},
    };
    for (const Named& picture : pictures) {
        fixtures::writeJpeg(m_pics + picture.name, 40, 30, 90);
    }
    // These two bring the same characters into the error line and the skipped line, which the good
    // pictures do not reach.
    fixtures::writeBytes(m_pics + "broken\x1b[2J\n.png", "no picture");
    fixtures::writeBytes(m_pics + "notes\x1b[2J\n.txt", "not a picture");
    const std::string out = m_root.path() + "out/";
    const RunResult result = run({"--out", out, m_pics});
    EXPECT_EQ(result.exitCode, 1) << result.err;

    for (const std::string* text : {&result.out, &result.err}) {
        // Newline is let through because it ends the lines. The cast matters where char is signed:
        // bytes from 0x80 up would be negative and count as below 0x20.
        const bool controls = std::any_of(text->begin(), text->end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return (byte < 0x20 && c != '\n') || byte == 0x7f;
        });
        EXPECT_FALSE(controls) << *text;
        EXPECT_EQ(text->find("\xc2\x9b"), std::string::npos) << *text;
    }
    // One line a picture, one for the skipped file, one for the totals.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'),
              static_cast<long>(pictures.size()) + 2)
        << result.out;
    std::vector<std::string> lines;
    std::istringstream stream(result.out);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    for (const Named& picture : pictures) {
        const std::string start = m_pics + picture.shown + " -> " + out + picture.shown + ": ";
        // Exactly one match: none would mean a name printed wrongly or split over lines, two a
        // picture listed twice.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.starts_with(start); }),
                  1)
            << picture.shown << "\n"
            << result.out;
        // Escaping is for printing only; the output file keeps the raw name.
        EXPECT_TRUE(fs::exists(out + picture.name)) << picture.shown;
    }
    EXPECT_NE(result.out.find("skipped " + m_pics + "notes\\x1b[2J\\n.txt: "), std::string::npos)
        << result.out;
    // The name itself contains a newline, so a single one in the whole text shows that it was
    // escaped.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(result.err.starts_with("brvcompress: " + m_pics + "broken\\x1b[2J\\n.png: "))
        << result.err;
}

// A folder tree is walked as the window walks it: hidden entries left out, links to folders
// followed, and a link back up the tree entered once.
TEST_F(BrvcompressTest, FolderTreeSkipsHiddenEntriesAndFollowsFolderLinksOnce)
{
    const std::string elsewhere = m_root.path() + "elsewhere/";
    fs::create_directories(elsewhere);
    fixtures::writeJpeg(elsewhere + "linked.jpg", 32, 24, 90);
    fixtures::writeJpeg(m_pics + "sub/one.jpg", 32, 24, 90);
    fixtures::writeJpeg(m_pics + ".hidden.jpg", 32, 24, 90);
    fs::create_directories(m_pics + ".cache");
    fixtures::writeJpeg(m_pics + ".cache/thumb.jpg", 32, 24, 90);
    // Not a picture, so a walk that visited it would list it as skipped; the total of 0 skipped
    // below rules that out.
    fixtures::writeBytes(m_pics + ".directory", "[Desktop Entry]\n");
    fs::create_directory_symlink(elsewhere, m_pics + "shortcut");
    // Points from pics/sub back to pics. Followed without a check it would lead to sub/up/sub/up
    // and so on, listing one.jpg again at each turn.
    fs::create_directory_symlink("..", m_pics + "sub/up");

    const std::string out = m_root.path() + "out";
    const RunResult result = run({"--out", out, m_pics});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find(m_pics + "shortcut/linked.jpg -> "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(m_pics + "sub/one.jpg -> "), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("hidden"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(".cache"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("2 pictures compressed, 0 failed, 0 skipped: "), std::string::npos)
        << result.out;
    // One output for linked.jpg and one for one.jpg; a second pass through the loop would add
    // suffixed copies.
    EXPECT_EQ(fixtures::entryCount(out), 2u);
}

// Every line gives the size of the file on disk, and an estimate line gives what the run at the
// same level writes, for pictures that save little, nothing, or are transparent.
TEST_F(BrvcompressTest, ReportedSizesAreTheFilesWrittenAndEstimatesMatchThem)
{
    fixtures::writeJpeg(m_pics + "low-quality.jpg", 64, 64, 5);
    fixtures::writeGradient(m_pics + "clear.webp", 12, 12, true, "webp");
    fixtures::writeGradient(m_pics + "logo.gif", 40, 30, true, "gif");
    fixtures::writePosterized(m_pics + "a.png", 120, 90);
    fixtures::writeJpeg(m_pics + "photo.jpg", 300, 200, 95);
    // The groups are source, output, new size and saving. In "p/a.png -> o/a.png: 2.00 KB -> 1.00
    // KB, 50% saved" the third is "1.00 KB". Paths are matched as \S+, so the pictures here need
    // names without spaces.
    const std::regex compressed(R"((\S+) -> (\S+): \S+ \S+ -> (\S+ \S+), (\S+) saved)");
    const std::regex estimated(R"((\S+): \S+ \S+ -> about (\S+ \S+), )");

    for (const std::string level : {"5", "50"}) {
        SCOPED_TRACE("level " + level);
        // Each level writes to its own folder, so no output meets a taken name.
        const std::string out = m_root.path() + "out" + level + "/";
        const RunResult batch = run({"--level", level, "--out", out, m_pics});
        ASSERT_EQ(batch.exitCode, 0) << batch.err;
        const RunResult estimate = run({"--estimate", "--level", level, m_pics});
        ASSERT_EQ(estimate.exitCode, 0) << estimate.err;

        std::map<std::string, std::string> written;
        for (auto it = std::sregex_iterator(batch.out.begin(), batch.out.end(), compressed);
             it != std::sregex_iterator(); ++it) {
            const std::string output = (*it)[2];
            // The printed size is checked against the file on disk, formatted by the program's own
            // formatSize.
            EXPECT_EQ((*it)[3].str(), formatSize(fs::file_size(output))) << output;
            // The saving follows the window's rule, from the sizes on disk.
            EXPECT_EQ((*it)[4].str(),
                      formatSavedPercent(fs::file_size((*it)[1].str()), fs::file_size(output)))
                << output;
            written[(*it)[1]] = (*it)[3];
        }
        EXPECT_EQ(written.size(), 5u) << batch.out;
        // Counted because the loop would pass without a single check if the pattern matched
        // nothing.
        std::size_t matched = 0;
        for (auto it = std::sregex_iterator(estimate.out.begin(), estimate.out.end(), estimated);
             it != std::sregex_iterator(); ++it, ++matched) {
            // A source missing from written yields an empty string here, which no printed size
            // equals.
            EXPECT_EQ((*it)[2].str(), written[(*it)[1]]) << (*it)[1];
        }
        EXPECT_EQ(matched, 5u) << estimate.out;
    }
}

// Each estimate line ends with the luma SSIM of the file the run at that level writes, with three
// decimals: 1.000 for the same picture, lower as the level takes more away.
TEST_F(BrvcompressTest, EstimateLinesGiveTheSimilarityOfWhatTheRunWrites)
{
    fixtures::writeJpeg(m_pics + "photo.jpg", 300, 200, 95);
    fixtures::writePosterized(m_pics + "a.png", 120, 90, true);
    fixtures::writeNoise(m_pics + "noise.png", 64, 48);
    const std::regex compressed(R"((\S+) -> (\S+): )");
    // Group 1 is the source, group 2 the similarity; the closing \n in the pattern makes sure the
    // figure ends the line.
    const std::regex estimated(R"((\S+): \S+ \S+ -> about \S+ \S+, \S+ saved, similarity (\S+)\n)");

    for (const std::string level : {"0", "60"}) {
        SCOPED_TRACE("level " + level);
        const std::string out = m_root.path() + "out" + level + "/";
        const RunResult batch = run({"--level", level, "--out", out, m_pics});
        ASSERT_EQ(batch.exitCode, 0) << batch.err;
        std::map<std::string, std::string> written;
        for (auto it = std::sregex_iterator(batch.out.begin(), batch.out.end(), compressed);
             it != std::sregex_iterator(); ++it) {
            written[(*it)[1]] = (*it)[2];
        }
        const RunResult estimate = run({"--estimate", "--level", level, m_pics});
        ASSERT_EQ(estimate.exitCode, 0) << estimate.err;
        std::size_t matched = 0;
        for (auto it = std::sregex_iterator(estimate.out.begin(), estimate.out.end(), estimated);
             it != std::sregex_iterator(); ++it, ++matched) {
            const std::string source = (*it)[1];
            const std::string figure = (*it)[2];
            // Stops before operator[] could add an empty path and hand it to lumaSimilarity.
            ASSERT_TRUE(written.count(source)) << source;
            // Measured from the output's stored luma, within 0.005 of that of the decoded file.
            EXPECT_NEAR(std::stod(figure), lumaSimilarity(source, written[source]), 0.005)
                << source;
        }
        EXPECT_EQ(matched, 3u) << estimate.out;
    }
}

// A photo stored sideways (orientation 6) with the date it was taken, dated 2001 on disk.
void writeTurnedPhoto(const std::string& path)
{
    fixtures::writeJpeg(path, 160, 90, 95);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::ExifData exif;
    // The cast picks the 16-bit type that Exif prescribes for the orientation tag; a plain int
    // would be stored as another type.
    exif["Exif.Image.Orientation"] = static_cast<std::uint16_t>(6);
    exif["Exif.Photo.DateTimeOriginal"] = "2001:01:01 10:00:00";
    image->setExifData(exif);
    image->writeMetadata();
    // Set last, because writing the metadata changes the file's date. The value is the start of
    // 2001 in UTC, given for access and modification time.
    const struct timespec times[2] = {{978307200, 0}, {978307200, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::time_t modificationTime(const std::string& path)
{
    // Starts zeroed, so a file that cannot be read gives time 0, which never equals the 2001 date.
    struct stat status
    {
    };
    ::stat(path.c_str(), &status);
    return status.st_mtime;
}

// --strip keeps no EXIF and turns the picture upright; --keep-date dates the output as its
// source; the estimate with the same options is the size written. Without them the EXIF stays.
TEST_F(BrvcompressTest, StripAndKeepDateOptions)
{
    writeTurnedPhoto(m_pics + "turned.jpg");
    // Both rounds use the same source and differ in options and output folder alone.
    for (const bool options : {false, true}) {
        SCOPED_TRACE(options ? "with options" : "without");
        const std::string out = m_root.path() + (options ? "stripped/" : "kept/");
        std::vector<std::string> args{"--out", out, m_pics + "turned.jpg"};
        if (options) {
            args.insert(args.begin(), {"--strip", "--keep-date"});
        }
        const RunResult batch = run(args);
        ASSERT_EQ(batch.exitCode, 0) << batch.err;
        const std::string output = out + "turned.jpg";
        Exiv2::Image::AutoPtr written = Exiv2::ImageFactory::open(output);
        written->readMetadata();
        EXPECT_EQ(written->exifData().empty(), options);
        const Magick::Image picture = fixtures::readImage(output);
        // The source is stored 160 wide and 90 high. Orientation 6 asks for a quarter turn, so the
        // upright picture is 90 wide; without --strip the stored shape stays.
        EXPECT_EQ(picture.columns(), options ? 90u : 160u);
        // Checked both ways: without --keep-date the output must not carry the source's date.
        EXPECT_EQ(modificationTime(output) == 978307200, options);

        // Takes out --out and the folder after it, two elements, and leaves the other options and
        // the source, so the estimate runs with the same settings.
        args.erase(std::find(args.begin(), args.end(), "--out"),
                   std::find(args.begin(), args.end(), "--out") + 2);
        args.insert(args.begin(), "--estimate");
        const RunResult estimate = run(args);
        ASSERT_EQ(estimate.exitCode, 0) << estimate.err;
        EXPECT_NE(estimate.out.find("-> about " + formatSize(fs::file_size(output))),
                  std::string::npos)
            << estimate.out;
    }
}

// A picture stored small in a format the program writes only through the image library: noise at a
// low quality, which no encoding at the level's quality makes smaller.
std::string lowQualityNoise(const std::string& folder, const std::string& format)
{
    // Serves only as raw material and is removed at the end, so the folder holds just the small
    // file.
    fixtures::writeNoise(folder + "noise.png", 160, 120);
    Magick::Image image = fixtures::readImage(folder + "noise.png");
    const std::string path = folder + "small." + format;
    // AVIF is made with the program's own encoder, other formats with ImageMagick, both at quality
    // 10.
    if (format == "avif") {
        fixtures::writeBytes(path, encodeHeif(image, true, 10, HeifMetadata{}, path));
    } else {
        image.quality(10);
        image.magick(format);
        Magick::Blob blob;
        image.write(&blob);
        fixtures::writeBytes(path,
                             std::string(static_cast<const char*>(blob.data()), blob.length()));
    }
    fs::remove(folder + "noise.png");
    return path;
}

// Replaces the file's Exif data with an artist and a place. Exif stores a latitude as three
// fractions for degrees, minutes and seconds: 2964/100 is 29.64 seconds.
void addLocation(const std::string& path)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Artist"] = "Jo Fixture";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 2964/100";
    image->setExifData(exif);
    image->writeMetadata();
}

// One source and the options it is compressed with; located decides whether the test looks at
// metadata.
struct SourceKeptCase
{
    const char* name;
    const char* format; ///< the source's
    bool located;       ///< the source carries an artist and a location
    std::vector<std::string> options;
};

// GoogleTest finds this by its argument type and prints the name in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const SourceKeptCase& kept, std::ostream* out)
{
    *out << kept.name;
}

class SourceKeptTest : public BrvcompressTest, public testing::WithParamInterface<SourceKeptCase>
{
};

// Whatever the format, nothing written is larger than its source, and with strip nothing written
// holds the photo's information, a published copy of the source included; the line says when that
// copy differs from the source.
TEST_P(SourceKeptTest, NoOutputIsLargerThanItsSourceOrKeepsWhatStripRemoves)
{
    const SourceKeptCase& kept = GetParam();
    const std::string source = lowQualityNoise(m_pics, kept.format);
    if (kept.located) {
        addLocation(source);
    }
    // Measured after addLocation, since the added metadata counts towards the source's size.
    const std::uint64_t sourceSize = fs::file_size(source);
    const bool strip =
        std::find(kept.options.begin(), kept.options.end(), "--strip") != kept.options.end();
    std::vector<std::string> args = kept.options;
    // --out, its folder and the source are the last three arguments; the erase further down relies
    // on that order.
    args.insert(args.end(), {"--out", m_root.path() + "out/", source});
    const RunResult batch = run(args);
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    // The folder is listed because the output's extension depends on the case and is not known in
    // advance.
    std::vector<fs::path> outputs;
    for (const auto& entry : fs::directory_iterator(m_root.path() + "out/")) {
        outputs.push_back(entry.path());
    }
    ASSERT_EQ(outputs.size(), 1u);
    const std::string output = outputs.front().string();
    // Equality is allowed: when no encoding is smaller, a copy of the source is what gets
    // published.
    EXPECT_LE(fs::file_size(output), sourceSize) << batch.out;
    // Even where the options leave JPEG open, JPEG would be larger than this source, so the
    // source's own format has to stay.
    EXPECT_EQ(output.find(".jpg"), std::string::npos) << batch.out;
    if (kept.located) {
        Exiv2::Image::AutoPtr written = Exiv2::ImageFactory::open(output);
        written->readMetadata();
        const Exiv2::ExifData& exif = written->exifData();
        // With strip both tags must be gone, without it both must still be there.
        EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude")) != exif.end(), !strip);
        EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Artist")) != exif.end(), !strip);
    }
    // The note belongs only where something was removed: a case without a location has nothing to
    // take out, so its copy equals the source.
    EXPECT_EQ(batch.out.find("the source without its metadata") != std::string::npos,
              strip && kept.located)
        << batch.out;

    // Removes --out and the folder, third and second from the end, and keeps the source in last
    // place.
    args.erase(args.end() - 3, args.end() - 1);
    args.insert(args.begin(), "--estimate");
    const RunResult estimate = run(args);
    ASSERT_EQ(estimate.exitCode, 0) << estimate.err;
    // The comma ends the figure, so the whole printed size has to match.
    EXPECT_NE(estimate.out.find("-> about " + formatSize(fs::file_size(output)) + ","),
              std::string::npos)
        << estimate.out << " written: " << fs::file_size(output);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceKeptTest,
    testing::Values(
        SourceKeptCase{"webpKeptStripped", "webp", true, {"--strip", "--format", "keep"}},
        SourceKeptCase{"webpKeptWithItsMetadata", "webp", true, {"--format", "keep"}},
        SourceKeptCase{"webpAsJpegStripped", "webp", true, {"--strip"}},
        SourceKeptCase{"webpAsJpeg", "webp", false, {}},
        SourceKeptCase{"webpSameLook", "webp", false, {"--similarity", "0.97"}},
        SourceKeptCase{"avifAsJpeg", "avif", false, {}}),
    [](const testing::TestParamInfo<SourceKeptCase>& info) {
        // GoogleTest allows letters, digits and underscores in these names and needs them to be
        // unique.
        return std::string(info.param.name);
    });

// A run killed at any moment leaves among the user's files only complete outputs under their own
// names: unfinished ones have no name until they are done.
TEST_F(BrvcompressTest, KilledRunLeavesNoTemporaryFile)
{
    // Twelve sizeable pictures, each with its own seed, keep the run busy long enough to be
    // interrupted.
    for (int i = 0; i < 12; ++i) {
        fixtures::writeNoise(m_pics + "p" + std::to_string(i) + ".bmp", 700, 500,
                             static_cast<std::uint32_t>(i + 1));
    }
    const std::string out = m_root.path() + "out/";
    // Made beforehand because killWhen counts the entries as soon as the program has started.
    fs::create_directories(out);
    RunSetup setup{m_home.path() + "data", m_home.path(), {}};
    // Two visible outputs out of twelve mean that the run is in full swing, with further pictures
    // under way.
    setup.killWhen = [&] { return fixtures::entryCount(out) >= 2; };
    const RunResult result = runBrvcompress({"--jobs", "2", "--out", out, m_pics}, setup);
    // Without this the test would also pass for a run that finished normally and had nothing to
    // leave behind.
    ASSERT_EQ(result.signal, SIGKILL) << "the run ended before it could be killed: " << result.out;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name.front(), '.') << name;
        // Each file under its final name must decode, so a half-written one would be caught.
        EXPECT_EQ(fixtures::frameCount(entry.path().string()), 1u) << name;
    }
}

// A lock on the data folder's "scratch.lock", as a running instance of the program holds it.
class ScratchLock
{
public:
    // Creates the lock file if needed, but the folder has to exist. Close-on-exec matters because
    // flock belongs to the open file: a child started meanwhile would inherit the descriptor and
    // could hold the lock on after this object is gone.
    explicit ScratchLock(const std::string& dataFolder)
        : m_fd(::open((dataFolder + "scratch.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
    }
    // Closing the descriptor releases the lock, as no other copy of it exists.
    ~ScratchLock()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // A copy would close the same descriptor a second time.
    ScratchLock(const ScratchLock&) = delete;
    ScratchLock& operator=(const ScratchLock&) = delete;

    /// Takes the lock the way of flock(2); false when someone else holds it in the way.
    bool take(int how) const { return m_fd >= 0 && ::flock(m_fd, how | LOCK_NB) == 0; }

private:
    int m_fd;
};

// What killed runs and a killed window left in the scratch folders is removed by the next run
// that starts while no other instance runs; a run beside a running instance leaves it alone.
TEST_F(BrvcompressTest, LeftoversAreRemovedByARunThatStartsAlone)
{
    fixtures::writeJpeg(m_pics + "photo.jpg", 64, 48, 90);
    const std::string data = m_home.path() + "data/BrvPicCompressor/";
    // The folders are made by hand because no run has created them yet, and ScratchLock needs the
    // data folder.
    fs::create_directories(zipFolder());
    fs::create_directories(data + "thumb/");
    fixtures::writeBytes(zipFolder() + "17.jpg", "");
    fixtures::writeBytes(zipFolder() + "tmp.x8Yq2b.png", "");
    fixtures::writeBytes(data + "thumb/4.jpg", "preview");
    {
        const ScratchLock running(data);
        // The shared lock stands for a running instance and is released at the end of this block,
        // before the next run starts.
        ASSERT_TRUE(running.take(LOCK_SH));
        const RunResult beside = run({"--estimate", m_pics});
        ASSERT_EQ(beside.exitCode, 0) << beside.err;
        // Just the two planted files: they were left alone and the run cleared away its own.
        EXPECT_EQ(fixtures::entryCount(zipFolder()), 2u);
        EXPECT_EQ(fixtures::entryCount(data + "thumb/"), 1u);
    }
    // Now nobody holds the lock, so the same command has to empty both folders.
    const RunResult alone = run({"--estimate", m_pics});
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    EXPECT_EQ(fixtures::entryCount(zipFolder()), 0u);
    EXPECT_EQ(fixtures::entryCount(data + "thumb/"), 0u);
}

// While a run works, it holds its lock: no other start may take the scratch folders as left over.
TEST_F(BrvcompressTest, ARunHoldsTheScratchLockWhileItWorks)
{
    for (int i = 0; i < 8; ++i) {
        fixtures::writeNoise(m_pics + "p" + std::to_string(i) + ".bmp", 600, 400,
                             static_cast<std::uint32_t>(i + 1));
    }
    const std::string out = m_root.path() + "out/";
    fs::create_directories(out);
    const std::string data = m_home.path() + "data/BrvPicCompressor/";
    RunSetup setup{m_home.path() + "data", m_home.path(), {}};
    int looks = 0;
    int lockedOut = 0;
    // Used as a look at the running program, not to stop it: it returns false every time.
    setup.killWhen = [&] {
        // With one to seven of the eight outputs there, the run is past its start and not yet
        // done. Looks before or after that could find the lock free for good reason.
        if (fixtures::entryCount(out) >= 1 && fixtures::entryCount(out) < 8) {
            ++looks;
            // The temporary lock is dropped at the end of the statement, so a successful attempt
            // does not get in the program's way. A refusal adds 1.
            lockedOut += ScratchLock(data).take(LOCK_EX) ? 0 : 1;
        }
        return false;
    };
    const RunResult result = runBrvcompress({"--jobs", "1", "--out", out, m_pics}, setup);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Guards the comparison below, which would hold with 0 looks as well.
    ASSERT_GT(looks, 0) << "the run ended before it could be looked at";
    EXPECT_EQ(lockedOut, looks);
    // The program has ended, so an exclusive lock must be available at once.
    EXPECT_TRUE(ScratchLock(data).take(LOCK_EX)) << "the lock outlived the run";
}

// Five pictures compete for one output name. The first in the list is by far the slowest, so with
// several jobs the others finish first; names and printed lines must follow the list all the same.
TEST_F(BrvcompressTest, OutputNamesFollowTheListWhateverTheJobs)
{
    fixtures::writeNoise(m_pics + "p.tiff", 1600, 1200);
    fixtures::writeGradient(m_pics + "p.bmp", 40, 30);
    fixtures::writeGif(m_pics + "p.gif", 1);
    fixtures::writeJpeg(m_pics + "p.jpeg", 50, 40, 90);
    fixtures::writeGradient(m_pics + "p.tga", 30, 20);
    // The order in which the paths are passed, and so the order in which names are given out.
    const std::vector<std::string> sources{"p.tiff", "p.bmp", "p.gif", "p.jpeg", "p.tga"};
    // p.tiff comes first and gets the plain p.jpg; each later one takes the next free name:
    // _brvyasuo, then (0), (1) and (2).
    const std::vector<std::string> names{"p.jpg", "p_brvyasuo.jpg", "p_brvyasuo(0).jpg",
                                         "p_brvyasuo(1).jpg", "p_brvyasuo(2).jpg"};

    // One job gives the natural order, three let later pictures overtake the first; both must
    // print and name the same.
    for (const std::string jobs : {"1", "3"}) {
        const std::string out = m_root.path() + "out" + jobs + "/";
        // Asked as JPEG, every picture competes for the one name even where its own format is
        // smaller.
        std::vector<std::string> args{"--jobs", jobs, "--format", "jpeg", "--out", out};
        for (const std::string& source : sources) {
            args.push_back(m_pics + source);
        }
        const RunResult result = run(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Position of the line found last: as the sources are taken in list order, it may not go
        // backwards.
        std::size_t previous = 0;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const std::string line = m_pics + sources[i] + " -> " + out + names[i] + ": ";
            const std::size_t found = result.out.find(line);
            ASSERT_NE(found, std::string::npos) << jobs << " jobs: " << line << "\n" << result.out;
            EXPECT_GE(found, previous) << jobs << " jobs: lines out of order\n" << result.out;
            previous = found;
            EXPECT_EQ(fixtures::frameCount(out + names[i]), 1u) << names[i];
        }
        EXPECT_EQ(fixtures::entryCount(out), sources.size()) << "a temporary file was left";
    }
}

// A command line, the exit code it must give and a piece of the message it must print.
struct UsageCase
{
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* text;
};

class UsageTest : public BrvcompressTest, public testing::WithParamInterface<UsageCase>
{
};

TEST_P(UsageTest, ExitCodeAndMessage)
{
    const RunResult result = run(GetParam().args);
    EXPECT_EQ(result.exitCode, GetParam().exitCode);
    // Both streams are searched together, so a case need not say which one carries its message.
    EXPECT_NE((result.out + result.err).find(GetParam().text), std::string::npos)
        << result.out << result.err;
    // The single entry is the sub folder from SetUp, so the run wrote nothing there.
    EXPECT_EQ(fixtures::entryCount(m_pics), 1u);
}

// Exit code 2 stands for a wrong command line. x.png is never created: a run that got as far as
// looking for it would end with 1, as for the missing picture in the tests above. outIsAFile names
// the program itself as the folder, a file that is sure to exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageTest,
    testing::Values(
        UsageCase{"help", {"--help"}, 0, "Usage: brvcompress"},
        UsageCase{"noPaths", {}, 2, "no pictures or folders given"},
        UsageCase{"levelTooHigh", {"--level", "101", "x.png"}, 2, "from 0 to 100"},
        UsageCase{"levelNotANumber", {"--level=5x", "x.png"}, 2, "from 0 to 100"},
        UsageCase{"levelMissing", {"--level"}, 2, "needs a value"},
        UsageCase{"unknownOption", {"--fast", "x.png"}, 2, "unknown option"},
        UsageCase{"noJobs", {"--jobs", "0", "x.png"}, 2, "from 1 to 256"},
        UsageCase{"jobsNotANumber", {"--jobs=two", "x.png"}, 2, "from 1 to 256"},
        UsageCase{"outIsAFile", {"--out", BRVCOMPRESS_PATH, "x.png"}, 2, "not a usable folder"},
        UsageCase{"twoSizeRules", {"--long-edge", "9", "--scale", "50", "x.png"}, 2, "only one of"},
        UsageCase{"noEdge", {"--max-width", "0", "x.png"}, 2, "from 1 to 100000"},
        UsageCase{"scaleAbove100", {"--scale=150", "x.png"}, 2, "from 1 to 100"},
        UsageCase{
            "unknownFormat", {"--format", "jxl", "x.png"}, 2, "auto, keep, jpeg, webp or avif"},
        UsageCase{"formatMissing", {"--format"}, 2, "needs a value"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

} // namespace
