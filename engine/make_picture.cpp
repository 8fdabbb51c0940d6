#include "engine/make_picture.h"

#include "engine/compressor.h"
#include "engine/goal_search.h"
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
    // The comparison decodes the output, less than the compression took: the same share covers
    // it.
    const MemoryBudget::Share share = budget.take(compressionMemory(source.bytes, item.sourcePath));
    InMemoryWorkingCopy workingCopy(source.bytes, item.sourcePath, item.isPng != 0,
                                    settings.output.stripMetadata,
                                    compare || settings.goal.kind == GoalKind::Similarity);
    if (settings.goal.kind != GoalKind::Level) {
        GoalOutput output = searchGoal(item, source.bytes, workingCopy, settings, compare);
        made.bytes = std::move(output.bytes);
        made.similarity = output.similarity;
        made.goal = output.choice;
        return made;
    }
    made.bytes = makeOutputBytes(item, source.bytes, workingCopy, settings);
    // A run that publishes the source's own bytes changes nothing: no need to compare.
    if (compare && made.bytes != source.bytes) {
        const Plane& source = workingCopy.comparisonPlane();
        made.similarity = sampledSimilarity(source, comparisonLuma(made.bytes, item.outputName),
                                            figureSamplingStep(source.width, source.height));
    }
    return made;
}
