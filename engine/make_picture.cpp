#include "engine/make_picture.h"

#include "engine/compressor.h"
#include "engine/frame_count.h"
#include "engine/goal_search.h"
#include "engine/in_memory_working_copy.h"
#include "engine/library_output.h"
#include "engine/lossless_output.h"
#include "engine/memory_budget.h"
#include "engine/output_format.h"
#include "engine/picture_io.h"
#include "engine/picture_step.h"
#include "engine/similarity.h"

MadePicture makePicture(const PictureItem& listed, const CompressionSettings& settings,
                        MemoryBudget& budget, bool compare)
{
    const PictureItem item = itemForFormat(listed, settings.output.format);
    SourceFile source = readSourceFile(item.sourcePath);
    MadePicture made;
    made.sourceSize = source.bytes.size();
    made.sourceModified = source.modified;
    // Counted from the bytes at hand: the decoder reads the first frame only.
    made.sourceFrames = animationFrames(source.bytes);
    // The comparison decodes the output, less than the compression took: the same share covers
    // it.
    const MemoryBudget::Share share =
        budget.take(compressionMemory(source.bytes, item.sourcePath, settings.goal.kind));
    if (settings.goal.kind == GoalKind::Lossless) {
        LosslessOutput output = makeLosslessOutput(item, source.bytes, settings);
        made.bytes = std::move(output.bytes);
        made.extension = std::move(output.extension);
        // An animation stays whole: nothing made holds only its first frame.
        made.sourceFrames = 1;
        return made;
    }
    // The library's encoders work from the source's pixels, which stay in memory as for a PNG;
    // their outputs are made upright, since not every such format keeps an orientation tag.
    const bool library = isLibraryOutput(item.outputName);
    InMemoryWorkingCopy workingCopy(source.bytes, item.sourcePath, item.isPng != 0 || library,
                                    settings.output.stripMetadata || library,
                                    compare || settings.goal.kind == GoalKind::Similarity,
                                    settings.output.resize);
    if (settings.goal.kind != GoalKind::Level) {
        GoalOutput output = searchGoal(item, source.bytes, workingCopy, settings, compare);
        made.bytes = std::move(output.bytes);
        made.similarity = output.similarity;
        made.goal = output.choice;
        return made;
    }
    made.bytes = library ? makeLibraryOutputBytes(item, source.bytes, workingCopy.picture(),
                                                  workingCopy.resized(), settings)
                         : makeOutputBytes(item, source.bytes, workingCopy, settings);
    // A run that publishes the source's own bytes changes nothing: no need to compare.
    if (compare && made.bytes != source.bytes) {
        const Plane& source = workingCopy.comparisonPlane();
        made.similarity = sampledSimilarity(source, comparisonLuma(made.bytes, item.outputName),
                                            figureSamplingStep(source.width, source.height));
    }
    return made;
}
