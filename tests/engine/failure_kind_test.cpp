/*
 * Checks that a failure is sorted into the right kind and that its text is shortened without
 * losing its meaning. Made pictures take the whole path: a source is written, turned into an item
 * and compressed, and the kind in the result is compared. Texts and error numbers go straight to
 * the classifier, which covers failures a test run cannot readily bring about. The error-number
 * cases ask for the kind twice, from the error object and from its text alone, so the wording and
 * the classifier have to change together. A last test holds the shortening to exact strings.
 */
#include "engine/failure_kind.h"

#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/compression_goal.h"
#include "engine/picture_step.h"
#include "tests/support/fixtures.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/// A damaged or unusual picture made at test time, and what a person should be told about it.
struct MadeFailure
{
    // Used unchanged as the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    /// Makes the source in `folder` and returns it with the output folder to compress into.
    std::function<std::pair<std::string, std::string>(const std::string& folder)> make;
    FailureKind expected;
};

// Leaves two files in the folder: the full picture under "whole-" and the name, and its first part
// under the name itself. Any name not ending in ".png" is written as a JPEG.
std::string truncatedCopy(const std::string& folder, const std::string& name, double kept)
{
    const std::string whole = folder + "whole-" + name;
    if (name.ends_with(".png"))
        fixtures::writeGradient(whole, 64, 64);
    else
        fixtures::writeJpeg(whole, 64, 64, 90);
    const std::string bytes = fixtures::readBytes(whole);
    const std::string path = folder + name;
    // The count is rounded down: half of 1001 bytes keeps 500.
    fixtures::writeBytes(path, bytes.substr(0, static_cast<std::size_t>(bytes.size() * kept)));
    return path;
}

// A sound source, for the case where only the output folder can be at fault.
std::string gradient(const std::string& folder)
{
    fixtures::writeGradient(folder + "a.png", 16, 16);
    return folder + "a.png";
}

class FailureOfMadePicture : public testing::TestWithParam<MadeFailure>
{
};

// The kind the engine reports for these failures is what the window words; its text keeps the
// details, without the library's internals.
TEST_P(FailureOfMadePicture, IsToldAsItsKind)
{
    EnsureAppFolders();
    fixtures::TempDir dir;
    // The case writes its files only now, into a folder that has to outlive the compression below.
    const auto [source, outFolder] = GetParam().make(dir.path());
    PictureItem item = buildPictureItem(source);
    item.originalSize = fileSize(source);
    item.isLoaded = true;
    const PictureStepResult result =
        compressPicture(item, outFolder, CompressionSettings::forBatch(5));
    // Stops here if the picture compressed, since the checks below read the failure's kind and
    // text.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure, GetParam().expected) << result.error;
    const std::string detail = failureDetail(result.error);
    EXPECT_FALSE(detail.empty()) << result.error;
    // ImageMagick puts " @ " before the place in its own source code and " in file `" before the
    // input's name; neither means anything to a user.
    EXPECT_EQ(detail.find(" @ "), std::string::npos) << detail;
    EXPECT_EQ(detail.find(" in file `"), std::string::npos) << detail;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FailureOfMadePicture,
    testing::Values(MadeFailure{"missing",
                                [](const std::string& folder) {
                                    // No file is written under this name, so the path leads
                                    // nowhere.
                                    return std::pair(folder + "gone.jpg", folder);
                                },
                                FailureKind::SourceMissing},
                    MadeFailure{"truncated_png",
                                [](const std::string& folder) {
                                    return std::pair(truncatedCopy(folder, "half.png", 0.5),
                                                     folder);
                                },
                                FailureKind::Incomplete},
                    MadeFailure{"empty_file",
                                [](const std::string& folder) {
                                    fixtures::writeBytes(folder + "empty.jpg", "");
                                    return std::pair(folder + "empty.jpg", folder);
                                },
                                FailureKind::Incomplete},
                    // The JPEG reader cannot tell a text from a JPEG that ends at once.
                    MadeFailure{"text_named_jpg",
                                [](const std::string& folder) {
                                    fixtures::writeBytes(folder + "notes.jpg",
                                                         "these are my notes\n");
                                    return std::pair(folder + "notes.jpg", folder);
                                },
                                FailureKind::Incomplete},
                    MadeFailure{"text_named_png",
                                [](const std::string& folder) {
                                    // A PNG starts with a fixed signature, which this text lacks;
                                    // so the same words that count as an incomplete JPEG count
                                    // here as a damaged picture.
                                    fixtures::writeBytes(folder + "notes.png",
                                                         "these are my notes\n");
                                    return std::pair(folder + "notes.png", folder);
                                },
                                FailureKind::Damaged},
                    MadeFailure{"output_folder_gone",
                                [](const std::string& folder) {
                                    // The source is good and "gone/" is never created, so the
                                    // failure can come only from the output side.
                                    return std::pair(gradient(folder), folder + "gone/");
                                },
                                FailureKind::FolderNotWritable}),
    [](const testing::TestParamInfo<MadeFailure>& info) { return info.param.name; });

// Refused permissions cannot be made while the tests run as root, who may write anywhere; these
// are the engine's texts for them, made the way it makes them.
struct FailureText
{
    const char* name;
    std::string text;
    FailureKind expected;
};

std::string fileErrorText(int error, const std::string& what, const std::string& path)
{
    // The exception appends the system's message to the text given: ENOSPC with "cannot write" and
    // "/out/.a.jpg" gives: cannot write "/out/.a.jpg": No space left on device.
    return std::system_error(error, std::generic_category(), what + " \"" + path + "\"").what();
}

class FailureOfText : public testing::TestWithParam<FailureText>
{
};

TEST_P(FailureOfText, IsToldAsItsKind)
{
    // Only the text is passed, with no error object or number, so its wording alone has to lead to
    // the kind.
    EXPECT_EQ(failureKindOf(GetParam().text), GetParam().expected) << GetParam().text;
}

// The message for EACCES counts against the folder after "cannot create a file in" and against the
// source after "cannot read". Rewording the start of an engine text can therefore change its kind.
INSTANTIATE_TEST_SUITE_P(
    Texts, FailureOfText,
    testing::Values(
        FailureText{"folder_not_permitted",
                    fileErrorText(EPERM, "cannot create a file in", "/media/ro/"),
                    FailureKind::FolderNotWritable},
        FailureText{"folder_denied", fileErrorText(EACCES, "cannot create a file in", "/out/"),
                    FailureKind::FolderNotWritable},
        FailureText{"read_only_mount", fileErrorText(EROFS, "cannot write", "/cdrom/a.jpg"),
                    FailureKind::FolderNotWritable},
        FailureText{"disk_full", fileErrorText(ENOSPC, "cannot write", "/out/.a.jpg"),
                    FailureKind::DiskFull},
        FailureText{"quota", fileErrorText(EDQUOT, "cannot write", "/home/a/.a.jpg"),
                    FailureKind::DiskFull},
        FailureText{"source_denied",
                    "cannot read \"/home/a/secret.jpg\": " + std::string(std::strerror(EACCES)),
                    FailureKind::SourceUnreadable},
        FailureText{"source_is_a_fifo", "cannot read \"/home/a/pipe.jpg\": not a regular file",
                    FailureKind::SourceUnreadable},
        FailureText{"huge", "cannot read \"/a.png\": the file is larger than 1 GiB",
                    FailureKind::TooLarge},
        FailureText{"names_taken", "no free name for \"a.jpg\" in \"/out/\": all 1000 are taken",
                    FailureKind::NoFreeName},
        FailureText{"target_unreachable", targetUnreachableText(200 * 1024),
                    FailureKind::TargetUnreachable},
        FailureText{"unknown_format",
                    "cannot read \"/a.xyz\": brvcompress: no decode delegate for this image "
                    "format `XYZ' @ error/constitute.c/ReadImage/741",
                    FailureKind::Unsupported},
        FailureText{"truncated_jpeg",
                    "brvcompress: insufficient image data in file `picture.jpg' @ "
                    "error/jpeg.c/ReadJPEGImage/1174",
                    FailureKind::Incomplete},
        FailureText{"anything_else", "compression failed", FailureKind::Other}),
    [](const testing::TestParamInfo<FailureText>& info) { return info.param.name; });

// A file operation's error number gives the kind where it happens; the text says the same to the
// fallback reader.
struct ErrnoCase
{
    const char* name;
    int error;
    // Chooses both the function that maps the number and the verb in the text; the two have to
    // agree, or the text would tell of another operation than the kind does.
    bool writing;
    FailureKind expected;
};

class FailureOfErrno : public testing::TestWithParam<ErrnoCase>
{
};

TEST_P(FailureOfErrno, IsToldAsItsKind)
{
    const ErrnoCase& c = GetParam();
    const FailureKind kind = c.writing ? writeFailureKind(c.error) : readFailureKind(c.error);
    // The error carries the kind just found as well as a text built from the same number, so both
    // ways of asking can be compared below.
    const PictureError error =
        fileError(kind, c.error, c.writing ? "cannot write" : "cannot read", "/p/a.jpg");
    EXPECT_EQ(failureKindOf(error), c.expected) << error.what();
    // The view holds the text alone, without the kind stored in the error, so this goes through
    // the reader of texts.
    EXPECT_EQ(failureKindOf(std::string_view(error.what())), c.expected) << error.what();
}

// The direction matters as much as the number: ENOENT is a folder that cannot be written when
// writing, but a missing source when reading. EIO on reading has no kind of its own and ends as
// Other, from the number and from the text alike.
INSTANTIATE_TEST_SUITE_P(
    Errors, FailureOfErrno,
    testing::Values(ErrnoCase{"write_not_permitted", EPERM, true, FailureKind::FolderNotWritable},
                    ErrnoCase{"write_denied", EACCES, true, FailureKind::FolderNotWritable},
                    ErrnoCase{"write_read_only", EROFS, true, FailureKind::FolderNotWritable},
                    ErrnoCase{"write_folder_gone", ENOENT, true, FailureKind::FolderNotWritable},
                    ErrnoCase{"write_disk_full", ENOSPC, true, FailureKind::DiskFull},
                    ErrnoCase{"write_quota", EDQUOT, true, FailureKind::DiskFull},
                    ErrnoCase{"read_missing", ENOENT, false, FailureKind::SourceMissing},
                    ErrnoCase{"read_denied", EACCES, false, FailureKind::SourceUnreadable},
                    ErrnoCase{"read_io_error", EIO, false, FailureKind::Other}),
    [](const testing::TestParamInfo<ErrnoCase>& info) { return std::string(info.param.name); });

TEST(FailureDetail, KeepsTheLibrarysWordsWithoutItsInternals)
{
    // Asked of the library rather than spelled out, because ImageMagick starts its messages with a
    // client name that can differ from one program to another.
    const std::string client = std::string(MagickCore::GetClientName()) + ": ";
    // Three parts go: the client name in front, the " in file" part with its quoted name, and
    // everything from " @ " on.
    EXPECT_EQ(failureDetail(client + "insufficient image data in file `picture.jpg' @ "
                                     "error/jpeg.c/ReadJPEGImage/1174"),
              "insufficient image data");
    // The client name is also taken out of the middle, where the engine has put its own words and
    // the path before the library's message.
    EXPECT_EQ(failureDetail("cannot read \"/a.xyz\": " + client + "no decode delegate"),
              "cannot read \"/a.xyz\": no decode delegate");
    // The outer spaces go as well. The quoted `XYZ' stays, since it names the format and does not
    // follow " in file".
    EXPECT_EQ(failureDetail("  no decode delegate for this image format `XYZ' @ x/y.c/Z/1 "),
              "no decode delegate for this image format `XYZ'");
    // The "@" in this path has a space before it but none after, so it is not the library's
    // separator; cutting there would lose the reason at the end.
    EXPECT_EQ(failureDetail("cannot write \"/a @b/c.jpg\": No space left on device"),
              "cannot write \"/a @b/c.jpg\": No space left on device");
}

} // namespace
