#include "engine/make_picture.h"

#include "core/text_utils.h"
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
#include "engine/source_copy.h"

#include <optional>
#include <utility>

namespace {

// The formats the person did not choose: a source may stay in its own.
bool programChoosesFormat(OutputFormat format)
{
    return format == OutputFormat::Auto || format == OutputFormat::Keep;
}

// Where the output made in another format than the source's is larger than the source, the
// source's own bytes in their own format, which the library can write as the same kind of file.
void keepSourceFormatWhereSmaller(const PictureItem& listed, const SourceFile& source,
                                  const WorkingCopy& workingCopy,
                                  const CompressionSettings& settings, MadePicture& made)
{
    // An animation's own bytes hold every frame, where its output holds the first.
    if (made.bytes.size() <= source.bytes.size() || !programChoosesFormat(settings.output.format) ||
        workingCopy.resized() || made.sourceFrames > 1) {
        return;
    }
    const PictureItem own = itemForFormat(listed, OutputFormat::Keep);
    if (own.outputName == made.outputName || !isLibraryOutput(own.outputName) ||
        !holdsFormatOf(source.bytes, extensionOf(own.outputName))) {
        return;
    }
    std::optional<std::string> copy =
        publishableSource(source.bytes, settings.output.stripMetadata);
    if (!copy || copy->size() > source.bytes.size()) {
        return;
    }
    made.sourceStripped = *copy != source.bytes;
    made.bytes = std::move(*copy);
    made.outputName = own.outputName;
    made.similarity = 1.0;
    made.goal = GoalChoice{.kept = KeptLook::SmallerSource};
}

// Says when what was published is the source's own bytes with the photo's information taken out.
void noteStrippedSource(const std::string& sourceBytes, const CompressionSettings& settings,
                        MadePicture& made)
{
    if (!settings.output.stripMetadata || made.bytes == sourceBytes) {
        return;
    }
    const std::optional<std::string> own = publishableSource(sourceBytes, true);
    made.sourceStripped = own && made.bytes == *own;
}

} // namespace

MadePicture makePicture(const PictureItem& listed, const CompressionSettings& settings,
                        MemoryBudget& budget, bool compare)
{
    const PictureItem item = itemForFormat(listed, settings.output.format);
    SourceFile source = readSourceFile(item.sourcePath);
    MadePicture made;
    made.outputName = item.outputName;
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
        const std::string current = extensionOf(item.outputName);
        made.outputName =
            item.outputName.substr(0, item.outputName.size() - current.size()) + output.extension;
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
        noteStrippedSource(source.bytes, settings, made);
        keepSourceFormatWhereSmaller(listed, source, workingCopy, settings, made);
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
    noteStrippedSource(source.bytes, settings, made);
    keepSourceFormatWhereSmaller(listed, source, workingCopy, settings, made);
    return made;
}
