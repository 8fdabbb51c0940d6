/*
 * Feeds damaged, mislabelled and oversized pictures to the loader's and the batch's steps and
 * checks both the result and the side effects. The fixture builds a fresh set of folders for each
 * test, writes the pictures, and keeps a listening socket whose connections are counted. Tests
 * take both steps through loadAndCompress, then compare folder snapshots, names and counts with
 * those taken beforehand. Two tests stand apart from the fixture: one reads the image library's
 * policy and limits, the other calls the PNG text filter directly on bytes.
 */
#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/image_ops.h"
#include "engine/magick_policy.h"
#include "engine/picture_io.h"
#include "engine/picture_step.h"
#include "engine/png_text_guard.h"
#include "tests/hostile/hostile_set.h"
#include "tests/support/fixtures.h"

#include <Magick++.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Lists direct entries by name without following them, so a dangling link counts like a file. A
// folder that does not exist makes the iterator throw.
std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// True when the pixel is the secret picture's lime green rather than the SVG's white background.
bool isLime(const Magick::Image& image, std::size_t x, std::size_t y)
{
    // Channels run from 0 to 1. White fails the test on red and black fails it on green, while the
    // wide margins leave room for colours shifted by compression.
    const Magick::ColorRGB colour =
        image.pixelColor(static_cast<ssize_t>(x), static_cast<ssize_t>(y));
    return colour.red() < 0.5 && colour.green() > 0.5;
}

class HostileEngineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureAppFolders();
        // The loop goes over pointers because a braced list of the strings themselves would copy
        // them.
        for (const std::string* folder : {&m_sources, &m_out, &m_private, &m_elsewhere}) {
            fs::create_directories(*folder);
        }
        // The folders must exist by now, and the port is known because m_network is constructed
        // before SetUp runs. The port goes into the links of one of the pictures.
        m_cases = hostile::writePictures(m_sources, m_private, m_network.port());
        // A dangling link where the first output of good.jpg would go: writing through it would
        // create a file outside the output folder.
        fs::create_symlink(m_elsewhere + "planted.jpg", m_out + "good.jpg");
        // Counted last, as the starting point for checking that no picture leaves entries behind
        // in that folder.
        m_zipEntries = fixtures::entryCount(GetZipFolder());
    }

    // The loader's step and the batch's step for one picture, as the window and the command
    // line run them.
    PictureStepResult loadAndCompress(const std::string& path, PictureDetails& details,
                                      const std::string& outputFolder, int level = 50,
                                      std::string* previewPath = nullptr)
    {
        PictureItem item = buildPictureItem(path);
        // Callers that want to inspect the preview pass a pointer and get the path even when
        // reading fails.
        if (previewPath != nullptr) {
            *previewPath = item.previewPath;
        }
        details = readPictureDetails(path, item.previewPath);
        item.width = details.width;
        item.height = details.height;
        // When reading failed, the size comes from the disk. The item is marked as loaded either
        // way, so compressPicture gets to answer for unreadable pictures too.
        item.originalSize = details.read ? details.fileSize : fileSize(path);
        item.isLoaded = true;
        return compressPicture(item, outputFolder, CompressionSettings::forBatch(level));
    }

    // Members are initialised in the order they are declared, and the four paths below are built
    // from this one, so it has to come first.
    fixtures::TempDir m_root;
    const std::string m_sources = m_root.path() + "pictures/";
    const std::string m_out = m_root.path() + "out/";
    const std::string m_private = m_root.path() + "private/";
    const std::string m_elsewhere = m_root.path() + "elsewhere/";
    hostile::ConnectionCounter m_network;
    std::vector<hostile::Case> m_cases;
    std::size_t m_zipEntries = 0;
};

TEST(HostileImagePolicy, ShippedPolicyAndLimitsAreInForce)
{
    EXPECT_EQ(std::string(std::getenv("MAGICK_CONFIGURE_PATH")), GetAppFolder() + "/magick");
    ASSERT_TRUE(fs::exists(GetAppFolder() + "/magick/policy.xml"));
    EXPECT_TRUE(imagePolicyActive());
    // A default-constructed value holds the expected limits, which are compared with those the
    // library reports at this moment.
    const ImageResourceLimits limits;
    EXPECT_EQ(Magick::ResourceLimits::width(), limits.width);
    EXPECT_EQ(Magick::ResourceLimits::height(), limits.height);
    EXPECT_EQ(Magick::ResourceLimits::area(), limits.area);
    EXPECT_EQ(Magick::ResourceLimits::memory(), limits.memory);
    EXPECT_EQ(Magick::ResourceLimits::map(), limits.map);
    EXPECT_EQ(Magick::ResourceLimits::disk(), limits.disk);
    EXPECT_EQ(Magick::ResourceLimits::listLength(), limits.listLength);

    // The library itself may not open a picture by name, nor start another program.
    fixtures::TempDir dir;
    // The file is a valid small PNG, so damaged content cannot be what makes the read below throw.
    fixtures::writeGradient(dir.path() + "a.png", 8, 8);
    Magick::Image image;
    EXPECT_THROW(image.read(dir.path() + "a.png"), Magick::Exception);
    for (const char* name : {"MSL", "TXT", "TEXT", "URL", "HTTP", "HTTPS", "FTP", "EPHEMERAL",
                             "SHOW", "WIN", "PLT", "INLINE", "PS", "PDF", "EPS", "XPS"}) {
        EXPECT_FALSE(MagickCore::IsRightsAuthorized(MagickCore::CoderPolicyDomain,
                                                    MagickCore::ReadPolicyRights, name))
            << name;
    }
    EXPECT_FALSE(MagickCore::IsRightsAuthorized(MagickCore::DelegatePolicyDomain,
                                                MagickCore::ExecutePolicyRights, "svg:decode"));
}

TEST(HostilePngText, OnlyOversizedTextChunksAreDropped)
{
    // The text inflates to 8 MiB, though its chunk takes up far less in the file.
    const std::string bomb = hostile::pngWithTextBomb(std::size_t(8) << 20);
    std::string filtered = bomb;
    dropOversizedPngText(filtered);
    EXPECT_EQ(filtered.find("zTXt"), std::string::npos);
    EXPECT_NE(filtered.find("IDAT"), std::string::npos);
    EXPECT_LT(filtered.size(), bomb.size());

    // A text of 1000 bytes is under the bound, so the filter must return the file byte for byte.
    const std::string small = hostile::pngWithTextBomb(1000);
    std::string kept = small;
    dropOversizedPngText(kept);
    EXPECT_EQ(kept, small);

    // Swaps the eight-byte PNG signature for a GIF one and leaves the large text chunk in place.
    // The filter must go by the signature and not by finding a chunk name.
    std::string notPng = "GIF89a" + bomb.substr(8);
    const std::string before = notPng;
    dropOversizedPngText(notPng);
    EXPECT_EQ(notPng, before);
}

TEST_F(HostileEngineTest, EveryPictureEndsAsAnOutputOrAClearFailure)
{
    const auto sourcesBefore = hostile::snapshot(m_sources);
    const auto privateBefore = hostile::snapshot(m_private);
    // Starts with the dangling link made in SetUp, which is a name in the folder before any output
    // is.
    std::set<std::string> expectedInOut{"good.jpg"};
    for (const hostile::Case& c : m_cases) {
        SCOPED_TRACE(c.name);
        PictureDetails details;
        std::string previewPath;
        const PictureStepResult result =
            loadAndCompress(m_sources + c.name, details, m_out, 50, &previewPath);
        if (details.previewWritten) {
            EXPECT_LT(fileSize(previewPath), 1u << 20);
        }
        // Pictures marked EitherWay match neither branch, but the checks on success or failure
        // further down still apply to them.
        if (c.outcome == hostile::Outcome::Compresses) {
            EXPECT_TRUE(details.previewWritten) << details.error;
            EXPECT_TRUE(result.ok()) << result.error;
        } else if (c.outcome == hostile::Outcome::Fails) {
            EXPECT_FALSE(details.read);
            EXPECT_FALSE(details.error.empty());
            EXPECT_FALSE(result.ok());
        }
        if (result.ok()) {
            EXPECT_EQ(folderOf(result.outputPath), m_out);
            Magick::Image output;
            // Outputs are opened with readPictureFile because the policy stops the library from
            // reading a file by name.
            EXPECT_NO_THROW(readPictureFile(output, result.outputPath));
            // Every picture of the set is tiny; metadata bombs must not ride along.
            EXPECT_LT(fileSize(result.outputPath), 1u << 20);
            // Collecting the reported names lets the comparison after the loop find any leftover
            // temporary file in the output folder.
            expectedInOut.insert(fileNameOf(result.outputPath));
        } else {
            EXPECT_FALSE(result.error.empty());
            // A failed step must not report a path, or a caller could take a missing file for an
            // output.
            EXPECT_TRUE(result.outputPath.empty());
        }
    }
    // Snapshots hold modification times as well as contents, so even rewriting a source with the
    // same bytes would show.
    EXPECT_EQ(hostile::snapshot(m_sources), sourcesBefore);
    EXPECT_EQ(hostile::snapshot(m_private), privateBefore);
    EXPECT_EQ(namesIn(m_out), expectedInOut);
    // The link must still be there and its target must not exist: the output of good.jpg had to
    // take another name, neither replacing the link nor writing through it.
    EXPECT_TRUE(fs::is_symlink(m_out + "good.jpg"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_elsewhere + "planted.jpg")));
    EXPECT_EQ(fixtures::entryCount(GetZipFolder()), m_zipEntries);
    EXPECT_EQ(m_network.connections(), 0);
}

TEST_F(HostileEngineTest, ReferencedFilesAndUrlsNeverReachAnOutput)
{
    PictureDetails details;
    const PictureStepResult result =
        loadAndCompress(m_sources + "references.svg", details, m_out, 0);
    // Checks the output and the preview alike. An empty string marks one that was not made, and
    // the loop passes over it.
    for (const std::string& written :
         {result.ok() ? result.outputPath : std::string(),
          details.previewWritten ? buildPictureItem("x.jpg").previewPath : std::string()}) {
        if (written.empty()) {
            continue;
        }
        Magick::Image image;
        readPictureFile(image, written);
        // These columns are the middles of the three elements that point at the private file,
        // which start at 0, 20 and 60. The one at 40 points at the network and is covered by the
        // connection count.
        for (const std::size_t x : {10, 30, 70}) {
            EXPECT_FALSE(isLime(image, x, 10)) << written << " at " << x;
        }
    }
    EXPECT_EQ(m_network.connections(), 0);

    // The plain SVG beside it is drawn by the library's own renderer.
    const PictureStepResult plain = loadAndCompress(m_sources + "plain.svg", details, m_out, 0);
    // Refusing every SVG would pass the checks above, so this one has to succeed.
    ASSERT_TRUE(plain.ok()) << plain.error;
    Magick::Image image;
    readPictureFile(image, plain.outputPath);
    EXPECT_EQ(image.columns(), 40u);
    // The middle of the 40 by 30 red rectangle. The bounds of 0.8 and 0.2 allow for small changes
    // of colour.
    const Magick::ColorRGB colour = image.pixelColor(20, 15);
    EXPECT_GT(colour.red(), 0.8);
    EXPECT_LT(colour.green(), 0.2);
}

TEST_F(HostileEngineTest, NamedPipeFailsAtOnceAndIsNeverOpened)
{
    // A reader opening the pipe would let this writer's open succeed; it must stay alone.
    PictureDetails details;
    const PictureStepResult result = loadAndCompress(m_sources + "pipe.png", details, m_out);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("not a regular file"), std::string::npos) << result.error;
    // For something that is not a regular file, fileSize is expected to answer 2^32 - 1.
    EXPECT_EQ(fileSize(m_sources + "pipe.png"), 4294967295u);
    // Opening a pipe for writing without blocking fails when nobody has it open for reading.
    // Without O_NONBLOCK the test would hang here in the good case.
    const int writer = ::open((m_sources + "pipe.png").c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_LT(writer, 0) << "the pipe was left open for reading";
    if (writer >= 0) {
        ::close(writer);
    }
}

TEST_F(HostileEngineTest, OutputFolderThatCannotTakeTheOutputFailsThePicture)
{
    const std::string source = m_sources + "good.jpg";
    const std::string before = fixtures::readBytes(source);
    PictureDetails details;

    const PictureStepResult missing = loadAndCompress(source, details, m_root.path() + "vanished/");
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error.empty());
    // The step must not create the missing folder to get its output written.
    EXPECT_FALSE(fs::exists(m_root.path() + "vanished"));

    // A full disk: the process may write only a few bytes to any file.
    fixtures::writeNoise(m_sources + "noise.png", 300, 200);
    const std::set<std::string> outBefore = namesIn(m_out);
    // Passing the size limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that the code can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process can raise the
    // soft one again without special rights.
    rlimit tiny = old;
    tiny.rlim_cur = 2048;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // The item is filled by hand, without loadAndCompress, so the loader's preview is not written
    // under the tiny limit.
    PictureItem item = buildPictureItem(m_sources + "noise.png");
    item.originalSize = fileSize(m_sources + "noise.png");
    item.isLoaded = true;
    // The limit and the signal handler are put back before any check, so nothing the checks write
    // is subject to them.
    const PictureStepResult full = compressPicture(item, m_out, CompressionSettings::forBatch(5));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(full.ok());
    EXPECT_FALSE(full.error.empty());
    // The failed write must leave no partial file under any name.
    EXPECT_EQ(namesIn(m_out), outBefore);
    EXPECT_EQ(fixtures::entryCount(GetZipFolder()), m_zipEntries);

    if (::geteuid() != 0) {
        // Permissions mean nothing to root, so this part only runs for other users.
        const std::string locked = m_root.path() + "locked/";
        fs::create_directories(locked);
        // Reading and entering stay allowed, so the folder can be inspected, but no file can be
        // created in it.
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        const PictureStepResult denied = loadAndCompress(source, details, locked);
        // Full rights come back before the checks, so that the folder can be removed afterwards
        // even if one of them fails.
        fs::permissions(locked, fs::perms::owner_all);
        EXPECT_FALSE(denied.ok());
        // Leaving out the first letter accepts both "Permission" and "permission".
        EXPECT_NE(denied.error.find("ermission"), std::string::npos) << denied.error;
        EXPECT_TRUE(namesIn(locked).empty());
    }
    EXPECT_EQ(fixtures::readBytes(source), before);
}

} // namespace
