/*
 * Runs pictures through runInOrder() with two callbacks: the first builds a step for picture i
 * from the picture source, the second takes that step and passes its outcome to the caller's sink.
 * A batch prepares in the first callback and publishes in the second; an estimate does its work in
 * the first. The step's started flag tells the second callback whether the source gave a picture.
 */
#include "engine/batch_runner.h"

#include "engine/ordered_jobs.h"

#include <thread>

namespace {

struct BatchStep
{
    bool started = false;
    std::string outputFolder;
    PreparedPicture prepared;
};

struct EstimateStep
{
    bool started = false;
    EstimateResult result;
};

} // namespace

int defaultJobs()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() returns 0 when the count is unknown; one job is used then.
    return cores == 0 ? 1 : static_cast<int>(cores);
}

void runBatch(std::size_t count, const BatchOptions& options, MemoryBudget& budget,
              const PictureSource& pictures, const BatchResultSink& finished)
{
    runInOrder<BatchStep>(
        count, options.jobs,
        [&](std::size_t i) {
            BatchStep step;
            std::optional<PictureItem> item = pictures(i);
            if (!item) {
                return step;
            }
            step.started = true;
            const bool keepFolders = options.settings.output.keepFolders;
            step.outputFolder = batchOutputFolder(*item, options.customFolder, keepFolders);
            // The last argument is true only when folders are kept and a custom folder is set.
            step.prepared = preparePicture(*item, step.outputFolder, options.settings, budget,
                                           keepFolders && !options.customFolder.empty());
            return step;
        },
        [&](std::size_t i, BatchStep& step) {
            BatchPictureResult result;
            result.started = step.started;
            result.outputFolder = step.outputFolder;
            if (step.started) {
                // A picture that never started keeps the default result, yet the sink is still
                // told about it, unlike in runEstimates().
                result.result = publishPicture(step.prepared);
            }
            return finished(i, result);
        });
}

void runEstimates(std::size_t count, const CompressionSettings& settings, int jobs,
                  MemoryBudget& budget, const PictureSource& pictures,
                  const EstimateResultSink& finished)
{
    runInOrder<EstimateStep>(
        count, jobs,
        [&](std::size_t i) {
            EstimateStep step;
            std::optional<PictureItem> item = pictures(i);
            if (item) {
                step.started = true;
                step.result = estimatePicture(std::move(*item), settings, budget);
            }
            return step;
        },
        [&](std::size_t i, EstimateStep& step) {
            // A picture that never started bypasses the sink and answers true; otherwise the
            // sink's answer decides.
            return !step.started || finished(i, step.result);
        });
}
