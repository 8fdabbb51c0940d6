#include "engine/compressor.h"

#include "core/text_utils.h"
#include "engine/compression_mark.h"
#include "engine/image_ops.h"
#include "engine/in_memory_working_copy.h"
#include "engine/photo_metadata.h"
#include "engine/picture_io.h"

#include <Magick++.h>

#include <algorithm>
#include <limits>
#include <string_view>

namespace {

constexpr std::uint32_t secondPassSaving = 20480;
constexpr int secondPassQualityGap = 10;

std::uint32_t clampedSize(std::uint64_t size)
{
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(size, std::numeric_limits<std::uint32_t>::max()));
}

std::string firstEncode(PictureItem& item, WorkingCopy& input, const std::string& outputName,
                        const CompressionSettings& settings)
{
    std::string output;
    if (item.isPng == 0) {
        output = input.encode(writtenFormat(outputName, "jpg"), settings.encodeQuality);
    } else {
        const int result = input.quantize(settings.paletteQuality, output);
        if (result == 0) {
            output = input.encode(writtenFormat(outputName, "png"), settings.encodeQuality);
        } else if (result == -1) {
            // JPEG data under the output's own name, as the fallback file renamed to it holds.
            output = input.encode("jpg", settings.encodeQuality);
        }
    }
    item.compressedSize = clampedSize(output.size());
    return output;
}

// The picture in bytes (named name) encoded again in the format at the quality.
std::string encodeAgain(const std::string& bytes, const std::string& name,
                        const std::string& format, int quality)
{
    Magick::Image image;
    decodePicture(image, bytes, name);
    return encodeImageBytes(image, format, quality, name);
}

void secondPass(PictureItem& item, WorkingCopy& input, const std::string& outputName,
                const CompressionSettings& settings, std::string& output)
{
    const bool savedEnough = item.originalSize >= item.compressedSize &&
                             item.originalSize - item.compressedSize > secondPassSaving;
    if (savedEnough || item.isPng != 0 ||
        settings.baseLow - settings.encodeQuality < secondPassQualityGap) {
        return;
    }
    const std::optional<std::string> lossless = input.convert("png", settings.encodeQuality);
    if (!lossless) {
        return;
    }
    // Encoded again under its ".png" name, it is a PNG again; its size becomes compressedSize.
    const std::string name = outputName + " (second pass).png";
    const std::string again = encodeAgain(*lossless, name, "png", settings.encodeQuality);
    item.compressedSize = clampedSize(again.size());
    try {
        output = encodeAgain(again, name, writtenFormat(outputName, "jpg"), settings.encodeQuality);
    } catch (const std::exception&) {
        // The conversion reports failure; the first result stays.
    }
}

// True when the bytes already are a file of the output's format: PNG for PNG items, else JPEG.
bool holdsOutputFormat(const std::string& bytes, bool png)
{
    static constexpr std::string_view pngSignature("\x89PNG\r\n\x1a\n", 8);
    static constexpr std::string_view jpegSignature("\xff\xd8\xff", 3);
    return std::string_view(bytes).starts_with(png ? pngSignature : jpegSignature);
}

// Replaces best by the working copy (with marked's information, the program's mark among it) or
// the source's own bytes (with metadata's) where they are not larger.
void keepSmallest(const PictureItem& item, const std::string& sourceBytes, WorkingCopy& workingCopy,
                  const PhotoMetadata& metadata, const PhotoMetadata& marked, bool strip,
                  std::string& best)
{
    std::string copy = applyMetadataRule(workingCopy.bytes(), marked);
    if (best.empty() || copy.size() < best.size()) {
        best = std::move(copy);
    }
    // Stripped of its orientation tag, a source stored turned would show sideways; a resized
    // picture is no longer the source's.
    if (holdsOutputFormat(sourceBytes, item.isPng != 0) && !(strip && metadata.turned) &&
        !workingCopy.resized()) {
        std::string own = applyMetadataRule(sourceBytes, metadata);
        if (own.size() <= best.size()) {
            best = std::move(own);
        }
    }
}

std::string makeBytes(PictureItem item, const std::string& sourceBytes, WorkingCopy& workingCopy,
                      const std::string& outputName, const CompressionSettings& settings)
{
    // Every comparison with the source is with the bytes read, whatever the list says.
    item.originalSize = clampedSize(sourceBytes.size());
    const bool strip = settings.output.stripMetadata;
    const PhotoMetadata metadata = readPhotoMetadata(sourceBytes, strip);
    // What the program made carries its mark, counted in the sizes compared below; the source's
    // own bytes were not made here and go unmarked.
    PhotoMetadata marked = metadata;
    marked.mark = compressionMark(settings.level);
    std::string best =
        applyMetadataRule(compressToBytes(item, workingCopy, outputName, settings), marked);
    if (best.size() >= sourceBytes.size()) {
        // Nothing made is smaller than the source: the smallest version at hand is published, so
        // the size reported is the size written and never more than need be.
        keepSmallest(item, sourceBytes, workingCopy, metadata, marked, strip, best);
    }
    return best;
}

} // namespace

std::string compressToBytes(PictureItem& item, WorkingCopy& workingCopy,
                            const std::string& outputName, const CompressionSettings& settings)
{
    std::string output = firstEncode(item, workingCopy, outputName, settings);
    secondPass(item, workingCopy, outputName, settings, output);
    return output;
}

std::uint32_t compressItem(PictureItem item, WorkingCopy& workingCopy,
                           const std::string& outputPath, const CompressionSettings& settings)
{
    writeFileBytes(outputPath, compressToBytes(item, workingCopy, outputPath, settings));
    return item.compressedSize;
}

std::uint32_t compressItem(PictureItem item, const std::string& workingCopyPath,
                           const std::string& outputPath, const CompressionSettings& settings)
{
    WorkingCopyFile workingCopy(workingCopyPath);
    return compressItem(std::move(item), workingCopy, outputPath, settings);
}

std::string makeOutputBytes(const PictureItem& item, const std::string& sourceBytes,
                            WorkingCopy& workingCopy, const CompressionSettings& settings)
{
    return makeBytes(item, sourceBytes, workingCopy, item.outputName, settings);
}

std::string unchangedOutputBytes(const PictureItem& item, const std::string& sourceBytes,
                                 WorkingCopy& workingCopy, const CompressionSettings& settings)
{
    const bool strip = settings.output.stripMetadata;
    const PhotoMetadata metadata = readPhotoMetadata(sourceBytes, strip);
    PhotoMetadata marked = metadata;
    marked.mark = compressionMark(settings.level);
    std::string best;
    keepSmallest(item, sourceBytes, workingCopy, metadata, marked, strip, best);
    return best;
}

std::uint64_t makeOutput(const PictureItem& item, WorkingCopy& workingCopy, const std::string& path,
                         const CompressionSettings& settings)
{
    const std::string sourceBytes = readRegularFile(item.sourcePath);
    const std::string bytes = makeBytes(item, sourceBytes, workingCopy, path, settings);
    writeFileBytes(path, bytes);
    return bytes.size();
}

std::uint64_t estimateItem(PictureItem item, const std::string& sourcePath,
                           const std::string& scratchOutputPath,
                           const CompressionSettings& settings)
{
    item.sourcePath = sourcePath;
    const std::string sourceBytes = readRegularFile(sourcePath);
    InMemoryWorkingCopy workingCopy(sourceBytes, sourcePath, item.isPng != 0,
                                    settings.output.stripMetadata);
    const std::string bytes =
        makeBytes(item, sourceBytes, workingCopy, scratchOutputPath, settings);
    writeFileBytes(scratchOutputPath, bytes);
    return bytes.size();
}
