/*
 * Carries out a parsed command line and returns its exit status. The output folder is settled
 * first, then the paths are walked into pictures, skipped files and failures. Pictures that carry
 * the compression mark are dropped unless asked for, and the rest goes to the batch runner, or to
 * the estimator under --estimate. Results come back through callbacks that print a line for each
 * picture and add to one Totals, from which the closing line and the status are made. Failures go
 * to standard error even under --quiet.
 */
#include "app/cli/cli_run.h"

#include "app/cli/picture_walk.h"
#include "app/cli/progress_line.h"
#include "app/cli/terminal_text.h"
#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/batch_runner.h"
#include "engine/compression_mark.h"
#include "engine/failure_kind.h"
#include "engine/picture_item.h"
#include "engine/picture_step.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string savingText(std::uint64_t original, std::uint64_t result)
{
    return formatSavedPercent(original, result) + " saved";
}

// Said on the picture's line: only the first frame of an animation goes into the output.
std::string framesNote(std::size_t sourceFrames)
{
    return sourceFrames > 1
               ? ", animation: first frame only (of " + std::to_string(sourceFrames) + ")"
               : std::string();
}

// Said on the picture's line: what was written is the source itself, its photo information removed.
std::string strippedNote(bool sourceStripped)
{
    return sourceStripped ? ", the source without its metadata" : std::string();
}

// A target size in whole units where it is one, as it was most likely typed.
std::string targetText(std::uint64_t bytes)
{
    // 2097152 gives "2 MB" and 204800 gives "200 KB"; 1572864 is no whole number of MB and gives
    // "1536 KB"; 150000 is whole in neither and is left to formatSize.
    constexpr std::uint64_t kilo = 1024;
    if (bytes >= kilo * kilo && bytes % (kilo * kilo) == 0) {
        return std::to_string(bytes / (kilo * kilo)) + " MB";
    }
    if (bytes >= kilo && bytes % kilo == 0) {
        return std::to_string(bytes / kilo) + " KB";
    }
    return formatSize(bytes);
}

// What a goal search chose, for the end of a picture's line; empty in the level mode.
// similarity is left out where the line has it already.
std::string goalText(const CompressionGoal& goal, const GoalChoice& choice,
                     std::optional<double> similarity, std::uint64_t originalSize)
{
    // An empty result suits the callers, which put the text directly behind the rest of the line;
    // that is why the pieces below bring their own leading comma or space.
    if (goal.kind == GoalKind::Level || goal.kind == GoalKind::Lossless) {
        return {};
    }
    // The longest similarity text put here, ", re-encoded only: no level reaches 0.970", has 41
    // characters; a longer wording must still fit, or snprintf cuts it short.
    char figure[64];
    std::string text;
    // The order decides the wording: a kept smaller source wins whatever the level says, a
    // negative level comes next, and quality is looked at only from level 0 up. Level 0 with
    // quality 97 gives ", past level 0: quality 97".
    if (choice.kept == KeptLook::SmallerSource) {
        text = ", kept as it is: smaller than any output made";
    } else if (choice.level < 0) {
        // Says what was written: a resized working copy is no longer the picture as it was.
        const char* kept = choice.kept == KeptLook::ResizedCopy   ? "resized only"
                           : choice.kept == KeptLook::WorkingCopy ? "re-encoded only"
                                                                  : "kept as it is";
        std::snprintf(figure, sizeof figure, ", %s: no level reaches %.3f", kept, goal.similarity);
        text = figure;
    } else if (choice.quality > 0) {
        text = ", past level 0: quality " + std::to_string(choice.quality);
    } else {
        text = ", level " + std::to_string(choice.level);
    }
    if (goal.kind == GoalKind::Similarity) {
        if (similarity) {
            std::snprintf(figure, sizeof figure, ", similarity %.3f", *similarity);
            text += figure;
        }
        if (!choice.met) {
            std::snprintf(figure, sizeof figure, " (no level reaches %.3f)", goal.similarity);
            text += figure;
        }
    }
    if (choice.scaled()) {
        text += ", shrunk to " + std::to_string(choice.columns) + " x " +
                std::to_string(choice.rows) + " to fit " + targetText(goal.maxBytes);
    }
    if (goal.kind == GoalKind::MaxSize && originalSize <= goal.maxBytes) {
        text += ", source already within the size";
    }
    return text;
}

struct Totals
{
    std::size_t succeeded = 0;
    std::size_t failed = 0;
    std::size_t firstFrameOnly = 0; ///< animations of which only the first frame was kept
    // Both sums grow only for pictures that succeeded, so a failed one does not distort the saving
    // shown at the end.
    std::uint64_t original = 0;
    std::uint64_t result = 0;
};

// Reads the size up front because reportEstimated prints and sums item.originalSize, and carries
// the folder over from the walk.
PictureItem loadedItem(const WalkedPicture& picture)
{
    const std::string& path = picture.path;
    PictureItem item = buildPictureItem(path);
    item.addedFolder = picture.addedFolder;
    item.originalSize = fileSize(path);
    item.isLoaded = true;
    return item;
}

// Takes no quiet flag, so failures are printed in every mode. The count raised here is what makes
// runCli return 1. File names can hold control characters, so path and reason both pass through
// terminalText.
void reportFailure(const std::string& path, const std::string& reason, Totals& totals)
{
    std::fprintf(stderr, "brvcompress: %s: %s\n", terminalText(path).c_str(),
                 terminalText(failureDetail(reason)).c_str());
    ++totals.failed;
}

void reportCompressed(const PictureItem& item, const PictureStepResult& result,
                      const CompressionGoal& goal, bool quiet, Totals& totals)
{
    if (!result.ok()) {
        reportFailure(item.sourcePath, result.error, totals);
        return;
    }
    if (!quiet) {
        std::printf("%s -> %s: %s -> %s, %s%s%s%s\n", terminalText(item.sourcePath).c_str(),
                    terminalText(result.outputPath).c_str(),
                    formatSize(result.originalSize).c_str(), formatSize(result.finalSize).c_str(),
                    savingText(result.originalSize, result.finalSize).c_str(),
                    strippedNote(result.sourceStripped).c_str(),
                    framesNote(result.sourceFrames).c_str(),
                    goalText(goal, result.goal, result.similarity, result.originalSize).c_str());
    }
    ++totals.succeeded;
    totals.firstFrameOnly += result.sourceFrames > 1 ? 1 : 0;
    totals.original += result.originalSize;
    totals.result += result.finalSize;
}

// Unlike reportCompressed, the line always prints the similarity itself, so goalText gets nullopt
// and does not repeat it. The source size comes from the item that loadedItem filled.
void reportEstimated(const PictureItem& item, const EstimateResult& estimate,
                     const CompressionGoal& goal, bool quiet, Totals& totals)
{
    if (!estimate.ok()) {
        reportFailure(item.sourcePath, estimate.error, totals);
        return;
    }
    if (!quiet) {
        std::printf("%s: %s -> about %s, %s, similarity %.3f%s%s%s\n",
                    terminalText(item.sourcePath).c_str(), formatSize(item.originalSize).c_str(),
                    formatSize(estimate.size).c_str(),
                    savingText(item.originalSize, estimate.size).c_str(), estimate.similarity,
                    strippedNote(estimate.sourceStripped).c_str(),
                    framesNote(estimate.sourceFrames).c_str(),
                    goalText(goal, estimate.goal, std::nullopt, estimate.originalSize).c_str());
    }
    ++totals.succeeded;
    totals.firstFrameOnly += estimate.sourceFrames > 1 ? 1 : 0;
    totals.original += item.originalSize;
    totals.result += estimate.size;
}

// Pictures are worked on several at once; their outputs get their names and their lines in list
// order, so a run gives the same names and the same output whatever the timing.
void runAll(const std::vector<WalkedPicture>& pictures, const CliOptions& options,
            const std::string& outFolder, Totals& totals)
{
    // Built in full before the work starts. The callbacks find the picture for a result by its
    // index and hold references to locals of this function, so the vector must keep its order and
    // the callbacks must not outlive the call.
    std::vector<PictureItem> items;
    items.reserve(pictures.size());
    for (const WalkedPicture& picture : pictures) {
        items.push_back(loadedItem(picture));
    }
    const int jobs = options.jobs > 0 ? options.jobs : defaultJobs();
    MemoryBudget budget(defaultMemoryBudget());
    const PictureSource source = [&](std::size_t i) {
        // Hands out a copy, so the item kept here stays unchanged for the report.
        return std::optional<PictureItem>(items[i]);
    };
    const ProgressLine progress(items.size(), !options.quiet);
    progress.show(0);
    // Wraps the printing of one result: the progress line is cleared first so the two do not mix,
    // and standard output is flushed before the line is drawn again. With 3 pictures, indexes 0
    // and 1 show 1 and 2 as done, and index 2 leaves the line cleared. The result is true for a
    // failed picture as well.
    const auto report = [&](std::size_t i, auto&& show) {
        progress.clear();
        show();
        std::fflush(stdout);
        if (i + 1 < items.size()) {
            progress.show(i + 1);
        }
        return true;
    };
    if (options.estimate) {
        // Level, output options and goal are set just as for the batch below; keep both in step,
        // or an estimate would describe other output than a real run writes.
        CompressionSettings settings = CompressionSettings::forBatch(options.level);
        settings.output = options.output;
        settings.goal = options.goal;
        runEstimates(items.size(), settings, jobs, budget, source,
                     [&](std::size_t i, const EstimateResult& estimate) {
                         return report(i, [&] {
                             reportEstimated(items[i], estimate, options.goal, options.quiet,
                                             totals);
                         });
                     });
        return;
    }
    BatchOptions batch{.settings = CompressionSettings::forBatch(options.level),
                       .customFolder = outFolder,
                       .jobs = jobs};
    batch.settings.output = options.output;
    batch.settings.goal = options.goal;
    runBatch(
        items.size(), batch, budget, source, [&](std::size_t i, const BatchPictureResult& picture) {
            return report(i, [&] {
                reportCompressed(items[i], picture.result, options.goal, options.quiet, totals);
            });
        });
}

// An output folder that cannot be made is a usage error: nothing could be written.
bool prepareOutFolder(std::string& folder)
{
    if (folder.empty()) {
        return true;
    }
    std::error_code error;
    // The error_code overloads report a bad path through error instead of throwing. A missing
    // folder is created with its parents; a path that exists as a plain file skips creation and is
    // caught by is_directory.
    const fs::path path = fs::absolute(folder, error).lexically_normal();
    if (!error && !fs::exists(path, error)) {
        fs::create_directories(path, error);
    }
    if (error || !fs::is_directory(path, error)) {
        std::fprintf(stderr, "brvcompress: the output folder \"%s\" is not a usable folder\n",
                     terminalText(folder).c_str());
        return false;
    }
    // Changed only on success, so the message above shows the folder as it was typed.
    folder = path.string();
    return true;
}

} // namespace

int runCli(const CliOptions& options)
{
    std::string outFolder = options.outFolder;
    // Estimates write nothing, so the folder is neither checked nor created for them. Otherwise
    // this comes before the walk, and an unusable folder ends the run before any picture is looked
    // for.
    if (!options.estimate && !prepareOutFolder(outFolder)) {
        return 2;
    }
    const PictureWalk walk = walkPictures(options.paths);
    // Held through the run, so no other start removes its working copies.
    const ScratchFoldersLease scratch;

    Totals totals;
    // These count before any picture is worked on, so the status is 1 even if every picture then
    // succeeds.
    for (const WalkFailure& failure : walk.failed) {
        reportFailure(failure.path, failure.reason, totals);
    }
    if (!options.quiet) {
        for (const std::string& path : walk.skipped) {
            std::printf("skipped %s: not a supported picture format\n", terminalText(path).c_str());
        }
    }
    std::vector<WalkedPicture> pictures;
    std::size_t madeHere = 0;
    for (const WalkedPicture& picture : walk.pictures) {
        // Compressing what this program made would only lose quality again.
        if (!options.output.includeCompressed && fileCarriesCompressionMark(picture.path)) {
            if (!options.quiet) {
                std::printf(
                    "skipped %s: already compressed by this program (--again includes it)\n",
                    terminalText(picture.path).c_str());
            }
            // Added to walk.skipped in the closing line, which under --quiet is the only trace of
            // these pictures.
            ++madeHere;
        } else {
            pictures.push_back(picture);
        }
    }

    runAll(pictures, options, outFolder, totals);

    const std::string animations =
        totals.firstFrameOnly == 0
            ? std::string()
            : ", " + std::to_string(totals.firstFrameOnly) +
                  (totals.firstFrameOnly == 1 ? " animation" : " animations") +
                  " reduced to the first frame";
    // Printed under --quiet too. When nothing succeeded, both sums are still 0.
    std::printf("%zu %s %s, %zu failed, %zu skipped: %s -> %s, %s%s\n", totals.succeeded,
                totals.succeeded == 1 ? "picture" : "pictures",
                options.estimate ? "estimated" : "compressed", totals.failed,
                walk.skipped.size() + madeHere, formatSize(totals.original).c_str(),
                formatSize(totals.result).c_str(),
                savingText(totals.original, totals.result).c_str(), animations.c_str());
    return totals.failed == 0 ? 0 : 1;
}
