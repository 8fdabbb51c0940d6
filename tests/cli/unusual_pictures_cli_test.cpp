// The damaged and unusual pictures people have, one run of brvcompress each: a picture that can be
// compressed is, on one line that says what was left out; one that cannot fails on one line of
// its own and leaves nothing behind.
#include "tests/cli/brvcompress_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/unusual_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Newline is the one control character let through; tab, escape and delete all count. The cast is
// needed where char is signed: the UTF-8 byte 0xC3 would be -61 there, below 0x20, and be taken
// for a control.
bool holdsControls(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\n') || byte == 0x7f;
    });
}

// The pictures are shared by the whole suite, while each test has its own home and output folder,
// so the entry counts see the output of a single run.
class UnusualPictureCliTest : public testing::TestWithParam<unusualPictures::Case>
{
protected:
    static void SetUpTestSuite()
    {
        s_pictures = std::make_unique<fixtures::TempDir>();
        unusualPictures::write(s_pictures->path());
    }
    // Destroys the folder object when the suite ends instead of leaving it to static destruction.
    static void TearDownTestSuite() { s_pictures.reset(); }

    static std::unique_ptr<fixtures::TempDir> s_pictures;
    fixtures::TempDir m_home;
    fixtures::TempDir m_out;
};

std::unique_ptr<fixtures::TempDir> UnusualPictureCliTest::s_pictures;

TEST_P(UnusualPictureCliTest, OneLineSaysWhatBecameOfIt)
{
    const unusualPictures::Case& picture = GetParam();
    const RunResult result =
        runBrvcompress({"--out", m_out.path(), s_pictures->path() + picture.name},
                       {m_home.path() + "data", m_home.path(), {}});
    EXPECT_FALSE(holdsControls(result.out)) << result.out;
    EXPECT_FALSE(holdsControls(result.err)) << result.err;
    // Counts newlines, so a last line without one is not counted and the checks below also demand
    // that each line is ended.
    const auto lines = [](const std::string& text) {
        return std::count(text.begin(), text.end(), '\n');
    };

    // A failure still prints the totals on standard output, so one line is expected on each
    // stream.
    if (picture.failure) {
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_EQ(lines(result.err), 1) << result.err;
        EXPECT_TRUE(result.err.starts_with("brvcompress: " + s_pictures->path())) << result.err;
        EXPECT_EQ(lines(result.out), 1) << result.out;
        EXPECT_TRUE(result.out.starts_with("0 pictures compressed, 1 failed")) << result.out;
        // Neither a partial output nor a temporary file may remain.
        EXPECT_EQ(fixtures::entryCount(m_out.path()), 0u);
        return;
    }
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
    // The picture's line and the totals.
    EXPECT_EQ(lines(result.out), 2) << result.out;
    ASSERT_EQ(fixtures::entryCount(m_out.path()), 1u);
    // Compared with the expected flag in both directions: the note must be there for a reduced
    // animation and absent for any other picture. The totals are checked the same way below.
    const bool noted = result.out.find("animation: first frame only") != std::string::npos;
    EXPECT_EQ(noted, picture.firstFrameOnly) << result.out;
    const bool counted =
        result.out.find("1 animation reduced to the first frame") != std::string::npos;
    EXPECT_EQ(counted, picture.firstFrameOnly) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Pictures, UnusualPictureCliTest,
                         testing::ValuesIn(unusualPictures::cases()),
                         [](const testing::TestParamInfo<unusualPictures::Case>& info) {
                             // Test names take only letters, digits and underscores, so the file
                             // name goes through label first.
                             return unusualPictures::label(info.param.name);
                         });

} // namespace
