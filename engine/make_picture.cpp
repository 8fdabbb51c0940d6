#include "engine/make_picture.h"

#include "engine/compressor.h"
#include "engine/frame_count.h"
#include "engine/in_memory_working_copy.h"
#include "engine/memory_budget.h"
#include "engine/picture_io.h"
#include "engine/picture_step.h"
#include "engine/similarity.h"

MadePicture makePicture(const PictureItem& item, const CompressionSettings& settings,
                        MemoryBudget& budget, bool compare)
{
    SourceFile source = readSourceFile(item.sourcePath);
    MadePicture made;
    made.sourceSize = source.bytes.size();
    made.sourceModified = source.modified;
    // Counted from the bytes at hand: the decoder reads the first frame only.
    made.sourceFrames = animationFrames(source.bytes);
    // The comparison decodes the output, less than the compression took: the same share covers
    // it.
    const MemoryBudget::Share share = budget.take(compressionMemory(source.bytes, item.sourcePath));
    InMemoryWorkingCopy workingCopy(source.bytes, item.sourcePath, item.isPng != 0,
                                    settings.output.stripMetadata, compare);
    made.bytes = makeOutputBytes(item, source.bytes, workingCopy, settings);
    // A run that publishes the source's own bytes changes nothing: no need to compare.
    if (compare && made.bytes != source.bytes) {
        const Plane& source = workingCopy.comparisonPlane();
        made.similarity = sampledSimilarity(source, comparisonLuma(made.bytes, item.outputName),
                                            figureSamplingStep(source.width, source.height));
    }
    return made;
}
