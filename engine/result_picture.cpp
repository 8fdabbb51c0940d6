#include "engine/result_picture.h"

#include "core/text_utils.h"
#include "engine/compressor.h"
#include "engine/in_memory_working_copy.h"
#include "engine/memory_budget.h"
#include "engine/picture_io.h"
#include "engine/picture_step.h"

std::uint64_t writeResultPicture(PictureItem item, const CompressionSettings& settings,
                                 MemoryBudget& budget, const std::string& path)
{
    // The not-smaller rule compares with the source's size.
    if (!item.isLoaded) {
        item.originalSize = fileSize(item.sourcePath);
    }
    std::string bytes = readRegularFile(item.sourcePath);
    const MemoryBudget::Share share = budget.take(compressionMemory(bytes, item.sourcePath));
    InMemoryWorkingCopy workingCopy(std::move(bytes), item.sourcePath, item.isPng != 0,
                                    settings.output.stripMetadata);
    return makeOutput(item, workingCopy, path, settings);
}
