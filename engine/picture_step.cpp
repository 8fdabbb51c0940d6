#include "engine/picture_step.h"

#include "core/text_utils.h"
#include "engine/compressor.h"
#include "engine/in_memory_working_copy.h"
#include "engine/output_names.h"
#include "engine/safe_files.h"

namespace {

// Gives the finished temporary output the first free name, trying again when another writer
// takes the chosen name first.
std::string publishUnderFreeName(const std::string& tempPath, const std::string& folder, const std::string& name)
{
    for (;;) {
        const std::string finalPath = folder + uniqueName(folder, name);
        if (publishFile(tempPath, finalPath)) {
            return finalPath;
        }
    }
}

void setError(PictureStepResult& result, const std::exception& error)
{
    result.outputPath.clear();
    result.error = error.what();
    if (result.error.empty()) {
        result.error = "compression failed";
    }
}

} // namespace

std::string batchOutputFolder(const PictureItem& item, const std::string& customFolder)
{
    if (customFolder.empty()) {
        return folderOf(item.sourcePath);
    }
    return customFolder.back() == '/' ? customFolder : customFolder + "/";
}

PreparedPicture preparePicture(const PictureItem& item, const std::string& outputFolder,
                               const CompressionSettings& settings)
{
    PreparedPicture prepared;
    prepared.result.originalSize = item.originalSize;
    prepared.outputFolder = outputFolder;
    prepared.outputName = item.outputName;
    try {
        // Fail before any work when no free name is left.
        uniqueName(outputFolder, item.outputName);

        InMemoryWorkingCopy workingCopy(item.sourcePath, item.isPng != 0);

        // Written under a hidden temporary name beside the output and renamed when complete, so a
        // failure never leaves a partial file under the output's name.
        ScopedFile& output = prepared.output;
        output.reset(createTempFile(outputFolder, ".brvtmp-", extensionOf(item.outputName)));
        compressItem(item, workingCopy, output.path(), settings);

        std::uint32_t size = fileSize(output.path());
        if (size >= item.originalSize) {
            workingCopy.copyTo(output.path());
            size = item.originalSize;
        }
        prepared.result.finalSize = size;
    } catch (const std::exception& error) {
        prepared.output.reset({});
        setError(prepared.result, error);
    }
    return prepared;
}

PictureStepResult publishPicture(PreparedPicture& prepared)
{
    if (!prepared.result.ok()) {
        return prepared.result;
    }
    try {
        prepared.result.outputPath = publishUnderFreeName(prepared.output.path(), prepared.outputFolder,
                                                          prepared.outputName);
        prepared.output.release();
    } catch (const std::exception& error) {
        setError(prepared.result, error);
    }
    return prepared.result;
}

PictureStepResult compressPicture(const PictureItem& item, const std::string& outputFolder,
                                  const CompressionSettings& settings)
{
    PreparedPicture prepared = preparePicture(item, outputFolder, settings);
    return publishPicture(prepared);
}
