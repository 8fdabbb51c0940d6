#include "engine/picture_io.h"

#include "core/file_kind.h"
#include "core/text_utils.h"
#include "engine/failure_kind.h"
#include "engine/heif_codec.h"
#include "engine/magick_policy.h"
#include "engine/png_text_guard.h"
#include "engine/safe_files.h"
#include "engine/upright.h"

#include <Magick++.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

PictureError readError(FailureKind kind, const std::string& path, const std::string& reason)
{
    return PictureError(kind, "cannot read \"" + path + "\": " + reason);
}

// The image library's own failures are known by their text only.
PictureError libraryReadError(const std::string& path, const std::string& reason)
{
    return readError(failureKindOf(std::string_view(reason)), path, reason);
}

PictureError writeError(FailureKind kind, const std::string& path, const std::string& reason)
{
    return PictureError(kind, "cannot write \"" + path + "\": " + reason);
}

// "picture.<extension>" with a plain extension, or "picture": the extension helps the library
// with formats that carry no signature, and nothing else of the real name reaches it.
std::string neutralName(const std::string& path)
{
    const std::string extension = asciiLower(extensionOf(fileNameOf(path)));
    if (extension.empty()) {
        return "picture";
    }
    for (const char c : extension) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            return "picture";
        }
    }
    return "picture." + extension;
}

// The coder the library would pick for these bytes under that name.
std::string detectedFormat(const std::string& bytes, const std::string& name)
{
    std::unique_ptr<MagickCore::ImageInfo, decltype(&MagickCore::DestroyImageInfo)> info(
        MagickCore::AcquireImageInfo(), &MagickCore::DestroyImageInfo);
    std::unique_ptr<MagickCore::ExceptionInfo, decltype(&MagickCore::DestroyExceptionInfo)>
        exception(MagickCore::AcquireExceptionInfo(), &MagickCore::DestroyExceptionInfo);
    MagickCore::SetImageInfoBlob(info.get(), bytes.data(), bytes.size());
    MagickCore::CopyMagickString(info->filename, name.c_str(), MaxTextExtent);
    MagickCore::SetImageInfo(info.get(), 0, exception.get());
    // SetImageInfo keeps a pointer to the bytes only in the info, which dies here.
    MagickCore::SetImageInfoBlob(info.get(), nullptr, 0);
    return info->magick;
}

} // namespace

std::string readRegularFile(const std::string& path)
{
    return readSourceFile(path).bytes;
}

SourceFile readSourceFile(const std::string& path)
{
    // Examined before opening: opening a named pipe or a device could block or have effects.
    if (fileKind(path) != FileKind::Regular) {
        if (fileKind(path) == FileKind::Missing) {
            throw readError(FailureKind::SourceMissing, path, "no such file");
        }
        throw readError(FailureKind::SourceUnreadable, path, "not a regular file");
    }
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        throw readError(readFailureKind(error), path, std::strerror(error));
    }
    // The entry may have been swapped since the check above.
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw readError(FailureKind::SourceUnreadable, path, "not a regular file");
    }
    if (static_cast<std::uint64_t>(info.st_size) > maxPictureFileBytes) {
        throw readError(FailureKind::TooLarge, path, "the file is larger than 1 GiB");
    }
    SourceFile file;
    file.modified = info.st_mtim;
    std::string& bytes = file.bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            throw readError(readFailureKind(error), path, std::strerror(error));
        }
        if (bytes.size() + static_cast<std::size_t>(got) > maxPictureFileBytes) {
            throw readError(FailureKind::TooLarge, path, "the file is larger than 1 GiB");
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return file;
}

PreviewSize previewSize(std::size_t columns, std::size_t rows, FitBox box)
{
    double width = static_cast<double>(columns);
    double height = static_cast<double>(rows);
    fitToBox(width, height, static_cast<double>(box.columns), static_cast<double>(box.rows));
    // A sliver of a picture still gets one pixel.
    return PreviewSize{.columns = std::max<std::size_t>(1, static_cast<std::size_t>(width)),
                       .rows = std::max<std::size_t>(1, static_cast<std::size_t>(height))};
}

namespace {

// Lets libjpeg decode at the smallest scale (in eighths) that still covers the picture fitted into
// the preview box: its DCT scaling skips most of a large photo's decoding. The hint never exceeds
// the stored size, where libjpeg would enlarge instead.
void hintPreviewScale(Magick::Image& image, const Magick::Blob& blob, FitBox box)
{
    Magick::Image header;
    header.quiet(true);
    header.magick("JPEG");
    try {
        header.ping(blob);
    } catch (const Magick::Exception&) {
        return; // the read itself reports what is wrong
    }
    if (header.columns() == 0 || header.rows() == 0) {
        return;
    }
    // The preview fits the upright picture; the decoder works on the stored one.
    const bool swapped = swapsSides(orientationOf(header));
    const PreviewSize preview = swapped ? previewSize(header.rows(), header.columns(), box)
                                        : previewSize(header.columns(), header.rows(), box);
    const std::size_t columns = swapped ? preview.rows : preview.columns;
    const std::size_t rows = swapped ? preview.columns : preview.rows;
    image.defineValue("jpeg", "size", std::to_string(columns) + "x" + std::to_string(rows));
}

// The JPEG library's warnings that part of the picture's data is missing or damaged.
bool reportsMissingData(const std::string& warning)
{
    for (const char* text : {"Premature end of JPEG file", "premature end of data segment",
                             "bad Huffman code", "Huffman code size table overflow"}) {
        if (warning.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The library's HEIF reader here drops transparency: libheif's alpha is laid onto the picture the
// library read, which libheif decoded the same way round.
void addHeifTransparency(Magick::Image& image, const std::string& bytes)
{
    const HeifAlpha alpha = readHeifAlpha(bytes);
    if (alpha.samples.empty() || alpha.columns != image.columns() || alpha.rows != image.rows()) {
        return;
    }
    const Magick::Image mask(alpha.columns, alpha.rows, "I", Magick::CharPixel,
                             alpha.samples.data());
    // The reader leaves the samples in YCbCr, where laying them on white would go wrong.
    image.colorSpace(Magick::sRGBColorspace);
    image.matte(true);
    image.composite(mask, 0, 0, Magick::CopyOpacityCompositeOp);
}

// Where the library read no picture, one whose header states more pixels than the library may hold
// failed for its size, which is said in figures instead of the library's words.
void refuseOversized(std::string bytes, const std::string& path)
{
    const PictureHeader header = readPictureHeader(bytes, path);
    const std::uint64_t pixels = static_cast<std::uint64_t>(header.columns) * header.rows;
    const std::uint64_t limit = ImageResourceLimits{}.largestPicture();
    if (pixels > limit) {
        constexpr std::uint64_t mega = 1000000;
        throw readError(FailureKind::TooLarge, path,
                        tooLargeText({(pixels + mega / 2) / mega, limit / mega}));
    }
}

bool isYCbCr(Magick::ColorspaceType space)
{
    return space == Magick::YCbCrColorspace || space == Magick::Rec601YCbCrColorspace ||
           space == Magick::Rec709YCbCrColorspace;
}

// A preview decode (box set) lets a JPEG decode at a reduced scale.
void decode(Magick::Image& image, std::string bytes, const std::string& path,
            std::optional<FitBox> preview, bool complete = false)
{
    dropOversizedPngText(bytes);
    if (bytes.empty()) {
        throw readError(FailureKind::Incomplete, path, "the file is empty");
    }
    const std::string name = neutralName(path);
    image.quiet(true);
    image.subImage(0);
    image.subRange(1);
    // The SVG coder would first look for an external renderer; the internal one is wanted.
    const std::string format = detectedFormat(bytes, name);
    if (format == "SVG") {
        image.magick("MSVG");
    } else {
        image.fileName(name);
    }
    const Magick::Blob blob(bytes.data(), bytes.size());
    if (preview && format == "JPEG") {
        hintPreviewScale(image, blob, *preview);
    }
    // Warnings are raised, after the picture was read, only where they can fail it.
    image.quiet(!complete);
    try {
        image.read(blob);
    } catch (const Magick::Warning& warning) {
        if (reportsMissingData(warning.what())) {
            throw IncompletePictureError("cannot read \"" + path +
                                         "\": the picture's data is incomplete or damaged (" +
                                         warning.what() + ")");
        }
    } catch (const Magick::Exception& error) {
        refuseOversized(bytes, path);
        throw libraryReadError(path, error.what());
    }
    image.quiet(true);
    if (format == "HEIC" || format == "AVIF") {
        addHeifTransparency(image, bytes);
        // The library's HEIF reader leaves the opacity of a picture without transparency unset,
        // and its pixel export reads it anyway: whatever the memory held showed as holes.
        if (!image.matte()) {
            image.alphaChannel(MagickCore::OpaqueAlphaChannel);
            image.matte(false);
        }
        // The reader leaves the samples in YCbCr; whoever takes the pixels from here reads RGB.
        if (isYCbCr(image.colorSpace())) {
            image.colorSpace(Magick::sRGBColorspace);
        }
    }
    if (image.columns() == 0 || image.rows() == 0) {
        refuseOversized(bytes, path);
        // The file starts like a picture of its kind but yields none: it ends early.
        throw readError(FailureKind::Incomplete, path, "no image was read");
    }
}

} // namespace

PictureHeader readPictureHeader(std::string& bytes, const std::string& path)
{
    PictureHeader header;
    dropOversizedPngText(bytes);
    if (bytes.empty()) {
        return header;
    }
    try {
        Magick::Image image;
        image.quiet(true);
        image.subImage(0);
        image.subRange(1);
        const std::string name = neutralName(path);
        if (detectedFormat(bytes, name) == "SVG") {
            image.magick("MSVG");
        } else {
            image.fileName(name);
        }
        image.ping(Magick::Blob(bytes.data(), bytes.size()));
        header.columns = image.baseColumns();
        header.rows = image.baseRows();
    } catch (const std::exception&) {
        // The read itself reports what is wrong.
    }
    return header;
}

void readPictureFile(Magick::Image& image, const std::string& path)
{
    decode(image, readRegularFile(path), path, std::nullopt);
}

void decodePicture(Magick::Image& image, std::string bytes, const std::string& path)
{
    decode(image, std::move(bytes), path, std::nullopt);
}

void decodeCompletePicture(Magick::Image& image, std::string bytes, const std::string& path)
{
    decode(image, std::move(bytes), path, std::nullopt, true);
}

void readPictureForPreview(Magick::Image& image, const std::string& path, FitBox box)
{
    decode(image, readRegularFile(path), path, box);
}

void writePictureFile(Magick::Image& image, const std::string& path)
{
    writeFileBytes(path, encodePicture(image, path));
}

std::string encodePicture(Magick::Image& image, const std::string& path)
{
    Magick::Blob blob;
    try {
        image.write(&blob);
    } catch (const Magick::Exception& error) {
        throw writeError(failureKindOf(std::string_view(error.what())), path, error.what());
    }
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}

void writeFileBytes(const std::string& path, const std::string& bytes)
{
    FileDescriptor fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        const int error = errno;
        throw writeError(writeFailureKind(error), path, std::strerror(error));
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    int error = 0;
    while (left > 0 && error == 0) {
        const ssize_t done = ::write(fd.get(), data, left);
        if (done < 0 && errno != EINTR) {
            error = errno;
        } else if (done > 0) {
            data += done;
            left -= static_cast<std::size_t>(done);
        }
    }
    // Some file systems report a full disk only when the file is closed.
    if (fd.close() != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        // A cut-short picture must not stay behind, whatever its name.
        ::unlink(path.c_str());
        throw writeError(writeFailureKind(error), path, std::strerror(error));
    }
}
