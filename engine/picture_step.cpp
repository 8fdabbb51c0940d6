#include "engine/picture_step.h"

#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/compressor.h"
#include "engine/image_ops.h"
#include "engine/in_memory_working_copy.h"
#include "engine/output_names.h"
#include "engine/picture_io.h"
#include "engine/safe_files.h"
#include "engine/similarity.h"

#include <algorithm>
#include <limits>

namespace {

// Bytes a decoded pixel takes at the peak of one picture's compression, all copies together: the
// library's pixel cache (8 bytes) and the encoders' own buffers (RGBA pixels, the quantizer's
// copy and indices for the palette path, coefficients for optimised JPEG). Measured peaks were 12
// to 19 bytes a pixel: 13 for a 60-megapixel JPEG, 13.5 for a 16-megapixel WebP, 18.5 for a
// 9-megapixel JPEG, 19 for a 2-megapixel PNG.
constexpr std::uint64_t bytesPerPixel = 20;
// The source's bytes, the working copy's and the made output's.
constexpr std::uint64_t fileCopies = 3;

std::string failureText(const std::exception& error)
{
    const std::string text = error.what();
    return text.empty() ? "compression failed" : text;
}

std::uint32_t clampedSize(std::uint64_t size)
{
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(size, std::numeric_limits<std::uint32_t>::max()));
}

// Makes at path what a run publishes for the item once its memory fits the budget; returns its
// size.
std::uint64_t makeWithinBudget(const PictureItem& item, const CompressionSettings& settings,
                               MemoryBudget& budget, const std::string& path)
{
    std::string bytes = readRegularFile(item.sourcePath);
    const MemoryBudget::Share share = budget.take(compressionMemory(bytes, item.sourcePath));
    InMemoryWorkingCopy workingCopy(std::move(bytes), item.sourcePath, item.isPng != 0,
                                    settings.output.stripMetadata);
    return makeOutput(item, workingCopy, path, settings);
}

} // namespace

std::string batchOutputFolder(const PictureItem& item, const std::string& customFolder)
{
    if (customFolder.empty()) {
        return folderOf(item.sourcePath);
    }
    return customFolder.back() == '/' ? customFolder : customFolder + "/";
}

std::uint64_t compressionMemory(std::string& bytes, const std::string& path)
{
    const PictureHeader header = readPictureHeader(bytes, path);
    return static_cast<std::uint64_t>(header.columns) * header.rows * bytesPerPixel +
           fileCopies * bytes.size();
}

std::uint64_t defaultMemoryBudget()
{
    return imageMemoryLimit();
}

PreparedPicture preparePicture(const PictureItem& item, const std::string& outputFolder,
                               const CompressionSettings& settings, MemoryBudget& budget)
{
    PreparedPicture prepared;
    prepared.result.originalSize = item.originalSize;
    prepared.outputName = item.outputName;
    try {
        // Fail before any work when no free name is left.
        uniqueName(outputFolder, item.outputName);

        // Made in the program's scratch folder, then written into the output folder as a file
        // without a name, which gets its name only when published.
        const ScopedFile scratch(createTempFile(GetZipFolder(), "", extensionOf(item.outputName)));
        makeWithinBudget(item, settings, budget, scratch.path());
        const std::string made = readRegularFile(scratch.path());
        prepared.output =
            std::make_unique<UnnamedOutput>(outputFolder, extensionOf(item.outputName), made);
        if (settings.output.keepFileDate) {
            prepared.output->copyModificationTime(item.sourcePath);
        }
        prepared.result.finalSize = clampedSize(made.size());
    } catch (const std::exception& error) {
        prepared.output.reset();
        prepared.result.error = failureText(error);
    }
    return prepared;
}

PictureStepResult publishPicture(PreparedPicture& prepared)
{
    if (!prepared.result.ok()) {
        return prepared.result;
    }
    try {
        prepared.result.outputPath = prepared.output->publish(prepared.outputName);
    } catch (const std::exception& error) {
        prepared.result.error = failureText(error);
    }
    prepared.output.reset();
    return prepared.result;
}

PictureStepResult compressPicture(const PictureItem& item, const std::string& outputFolder,
                                  const CompressionSettings& settings)
{
    MemoryBudget budget(defaultMemoryBudget());
    PreparedPicture prepared = preparePicture(item, outputFolder, settings, budget);
    return publishPicture(prepared);
}

EstimateResult estimatePicture(PictureItem item, const CompressionSettings& settings,
                               MemoryBudget& budget)
{
    EstimateResult result;
    try {
        // The not-smaller rule compares with the source's size, which a picture still waiting for
        // its details does not carry yet.
        if (!item.isLoaded) {
            item.originalSize = fileSize(item.sourcePath);
        }
        const ScopedFile scratch(createTempFile(GetZipFolder(), "", extensionOf(item.outputName)));
        std::string bytes = readRegularFile(item.sourcePath);
        // The comparison decodes both pictures, less than the compression took: the same share
        // covers it.
        const MemoryBudget::Share share = budget.take(compressionMemory(bytes, item.sourcePath));
        Plane source;
        bool unchanged = false;
        {
            InMemoryWorkingCopy workingCopy(std::move(bytes), item.sourcePath, item.isPng != 0,
                                            settings.output.stripMetadata);
            result.size = makeOutput(item, workingCopy, scratch.path(), settings);
            // A run that publishes the source's own bytes changes nothing: no need to compare.
            unchanged = result.size == item.originalSize &&
                        readRegularFile(scratch.path()) == readRegularFile(item.sourcePath);
            // Taken from the source decoded for compressing, which is not decoded again.
            if (!unchanged)
                source = workingCopy.sourceLuma();
        }
        result.similarity =
            unchanged ? 1.0 : structuralSimilarity(source, lumaOfPicture(scratch.path()));
    } catch (const std::exception& error) {
        result.error = failureText(error);
    }
    return result;
}
