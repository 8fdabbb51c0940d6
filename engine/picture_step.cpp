#include "engine/picture_step.h"

#include "core/text_utils.h"
#include "engine/image_ops.h"
#include "engine/make_picture.h"
#include "engine/output_format.h"
#include "engine/output_names.h"
#include "engine/picture_io.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace fs = std::filesystem;

namespace {

// Bytes a decoded pixel takes at the peak of one picture's compression, all copies together: the
// library's pixel cache (8 bytes) and the encoders' own buffers (RGBA pixels, the quantizer's
// copy and indices for the palette path, coefficients for optimised JPEG). Measured peaks were 12
// to 19 bytes a pixel: 13 for a 60-megapixel JPEG, 13.5 for a 16-megapixel WebP, 18.5 for a
// 9-megapixel JPEG, 19 for a 2-megapixel PNG.
constexpr std::uint64_t bytesPerPixel = 20;
// The source's bytes, the working copy's and the made output's.
constexpr std::uint64_t fileCopies = 3;
// What a search for a target size or a similarity holds on top, a pixel: the decoded pictures it
// keeps between its tries, the comparison's planes, the tries' outputs and, where it makes the
// picture smaller, the source decoded again. Whole searches measured 13 to 29 bytes a pixel for 9-
// to 17-megapixel photos and 37 for a 2-megapixel PNG, its file's bytes included
// (bench/goal-memory), within a share of the two amounts together.
constexpr std::uint64_t goalSearchBytesPerPixel = 20;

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

} // namespace

std::string batchOutputFolder(const PictureItem& item, const std::string& customFolder,
                              bool keepFolders)
{
    if (customFolder.empty()) {
        return folderOf(item.sourcePath);
    }
    const std::string top = customFolder.back() == '/' ? customFolder : customFolder + "/";
    if (!keepFolders || item.addedFolder.empty()) {
        return top;
    }
    const fs::path relative =
        fs::path(folderOf(item.sourcePath)).lexically_relative(fs::path(item.addedFolder));
    // A picture not found within its added folder, as a name can tell, lands at the top.
    if (relative.empty() || *relative.begin() == "..") {
        return top;
    }
    const std::string path = (fs::path(top) / relative).lexically_normal().string();
    return path.back() == '/' ? path : path + "/";
}

std::uint64_t compressionMemory(std::string& bytes, const std::string& path, GoalKind goal)
{
    const PictureHeader header = readPictureHeader(bytes, path);
    const std::uint64_t perPixel =
        bytesPerPixel + (goal == GoalKind::Level ? 0 : goalSearchBytesPerPixel);
    return static_cast<std::uint64_t>(header.columns) * header.rows * perPixel +
           fileCopies * bytes.size();
}

std::uint64_t defaultMemoryBudget()
{
    return imageMemoryLimit();
}

PreparedPicture preparePicture(const PictureItem& listed, const std::string& outputFolder,
                               const CompressionSettings& settings, MemoryBudget& budget,
                               bool createFolder)
{
    const PictureItem item = itemForFormat(listed, settings.output.format);
    PreparedPicture prepared;
    prepared.result.originalSize = item.originalSize;
    prepared.outputName = item.outputName;
    try {
        // Fail before any work when no free name is left.
        uniqueName(outputFolder, item.outputName);

        const MadePicture made = makePicture(item, settings, budget);
        prepared.result.originalSize = clampedSize(made.sourceSize);
        prepared.result.sourceFrames = made.sourceFrames;
        if (createFolder) {
            fs::create_directories(outputFolder);
        }
        // Written once, into the output folder as a file without a name, which gets its name only
        // when published.
        prepared.outputName = made.outputName;
        prepared.output =
            std::make_unique<UnnamedOutput>(outputFolder, extensionOf(made.outputName), made.bytes);
        if (settings.output.keepFileDate) {
            prepared.output->setModificationTime(made.sourceModified);
        }
        prepared.result.finalSize = clampedSize(made.bytes.size());
        prepared.result.goal = made.goal;
        prepared.result.sourceStripped = made.sourceStripped;
        if (settings.goal.kind == GoalKind::Similarity) {
            prepared.result.similarity = made.similarity;
        }
    } catch (const std::exception& error) {
        prepared.output.reset();
        prepared.result.error = failureText(error);
        prepared.result.failure = failureKindOf(error);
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
        prepared.result.failure = failureKindOf(error);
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
        const MadePicture made = makePicture(item, settings, budget, true);
        result.size = made.bytes.size();
        result.originalSize = made.sourceSize;
        result.similarity = made.similarity;
        result.sourceFrames = made.sourceFrames;
        result.goal = made.goal;
        result.sourceStripped = made.sourceStripped;
    } catch (const std::exception& error) {
        result.error = failureText(error);
        result.failure = failureKindOf(error);
    }
    return result;
}
