/*
 * Makes the picture's bytes in memory first, so writeFileBytes() is not reached and path stays
 * untouched when makePicture() throws.
 */
#include "engine/result_picture.h"

#include "engine/make_picture.h"
#include "engine/picture_io.h"

std::uint64_t writeResultPicture(PictureItem item, const CompressionSettings& settings,
                                 MemoryBudget& budget, const std::string& path)
{
    const MadePicture made = makePicture(item, settings, budget);
    writeFileBytes(path, made.bytes);
    return made.bytes.size();
}
