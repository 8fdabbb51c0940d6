#include "engine/compressor.h"

#include "core/temp_names.h"
#include "core/text_utils.h"
#include "engine/image_ops.h"
#include "engine/in_memory_working_copy.h"
#include "engine/photo_metadata.h"
#include "engine/picture_io.h"
#include "engine/safe_files.h"

#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t secondPassSaving = 20480;
constexpr int secondPassQualityGap = 10;

// The first encode of both entry points; fallbackFolder and fallbackName name the temporary JPEG
// of a PNG that the palette path cannot read.
void firstEncode(PictureItem& item, WorkingCopy& input, const std::string& output,
                 const CompressionSettings& settings, const std::string& fallbackFolder,
                 const std::string& fallbackName)
{
    if (item.isPng == 0) {
        input.encodeInto(output, "jpg", settings.encodeQuality, &item);
        return;
    }
    const int result = input.quantizeInto(output, settings.paletteQuality, &item);
    if (result == 1) {
        return;
    }
    if (result == 0) {
        input.encodeInto(output, "png", settings.encodeQuality, &item);
        return;
    }
    ScopedFile fallback(fallbackFolder + reserveUniqueName(fallbackFolder, fallbackName));
    input.encodeInto(fallback.path(), "jpg", settings.encodeQuality, &item);
    fs::rename(fallback.path(), output);
    fallback.release();
}

void secondPass(PictureItem& item, WorkingCopy& input, const std::string& output,
                const CompressionSettings& settings)
{
    const bool savedEnough = item.originalSize >= item.compressedSize &&
                             item.originalSize - item.compressedSize > secondPassSaving;
    if (savedEnough || item.isPng != 0 ||
        settings.baseLow - settings.encodeQuality < secondPassQualityGap) {
        return;
    }
    ScopedFile lossless(createTempFile(folderOf(item.workPath), "", "png"));
    if (!input.convertInto(lossless.path(), "png", settings.encodeQuality)) {
        return;
    }
    // The name ends in ".png", so this writes a PNG again; its size becomes compressedSize.
    encodeJpeg(lossless.path(), lossless.path(), settings.encodeQuality, &item);
    convertImage(lossless.path(), output, "jpg", settings.encodeQuality);
}

// True when the bytes already are a file of the output's format: PNG for PNG items, else JPEG.
bool holdsOutputFormat(const std::string& bytes, bool png)
{
    static constexpr std::string_view pngSignature("\x89PNG\r\n\x1a\n", 8);
    static constexpr std::string_view jpegSignature("\xff\xd8\xff", 3);
    return std::string_view(bytes).starts_with(png ? pngSignature : jpegSignature);
}

} // namespace

std::uint32_t compressItem(PictureItem item, WorkingCopy& workingCopy,
                           const std::string& outputPath, const CompressionSettings& settings)
{
    firstEncode(item, workingCopy, outputPath, settings, folderOf(outputPath),
                stemOf(outputPath) + ".jpg");
    secondPass(item, workingCopy, outputPath, settings);
    return item.compressedSize;
}

std::uint32_t compressItem(PictureItem item, const std::string& workingCopyPath,
                           const std::string& outputPath, const CompressionSettings& settings)
{
    WorkingCopyFile workingCopy(workingCopyPath);
    return compressItem(std::move(item), workingCopy, outputPath, settings);
}

std::uint64_t makeOutput(const PictureItem& item, WorkingCopy& workingCopy, const std::string& path,
                         const CompressionSettings& settings)
{
    const bool strip = settings.output.stripMetadata;
    const PhotoMetadata metadata = readPhotoMetadata(readRegularFile(item.sourcePath), strip);
    compressItem(item, workingCopy, path, settings);
    std::string best = applyMetadataRule(readRegularFile(path), metadata);
    if (best.size() >= item.originalSize) {
        // Nothing made is smaller than the source: the smallest version at hand is published, so
        // the size reported is the size written and never more than need be.
        workingCopy.copyTo(path);
        std::string copy = applyMetadataRule(readRegularFile(path), metadata);
        if (copy.size() < best.size()) {
            best = std::move(copy);
        }
        // Stripped of its orientation tag, a source stored turned would show sideways.
        std::string source = readRegularFile(item.sourcePath);
        if (holdsOutputFormat(source, item.isPng != 0) && !(strip && metadata.turned)) {
            std::string own = applyMetadataRule(source, metadata);
            if (own.size() <= best.size()) {
                best = std::move(own);
            }
        }
    }
    writeFileBytes(path, best);
    return best.size();
}

std::uint64_t estimateItem(PictureItem item, const std::string& sourcePath,
                           const std::string& scratchOutputPath,
                           const CompressionSettings& settings)
{
    item.sourcePath = sourcePath;
    InMemoryWorkingCopy workingCopy(sourcePath, item.isPng != 0, settings.output.stripMetadata);
    return makeOutput(item, workingCopy, scratchOutputPath, settings);
}
