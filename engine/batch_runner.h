#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "engine/compression_settings.h"
#include "engine/memory_budget.h"
#include "engine/picture_item.h"
#include "engine/picture_step.h"

/// What a batch run does with its pictures.
struct BatchOptions
{
    CompressionSettings settings;
    std::string customFolder; ///< empty: every output beside its source
    int jobs = 1;             ///< pictures worked on at once
};

/// One picture of a batch run, reported in list order.
struct BatchPictureResult
{
    bool started = false;     ///< false when the run was stopped before this picture began
    std::string outputFolder; ///< where its output goes
    PictureStepResult result; ///< the file written and its sizes, or the error
};

/// Gives picture i of a run, loaded (originalSize known), on a worker thread; nullopt when the run
/// is stopped and the picture must not start.
using PictureSource = std::function<std::optional<PictureItem>(std::size_t)>;

/// Takes the result of picture i on the thread that runs the batch, in list order, each as soon as
/// it and those before it are done; false ends the run (pictures in progress finish unpublished).
using BatchResultSink = std::function<bool(std::size_t, const BatchPictureResult&)>;
using EstimateResultSink = std::function<bool(std::size_t, const EstimateResult&)>;

/// Compresses pictures 0 .. count - 1, up to options.jobs at once within the budget. Outputs get
/// their names in list order, so a run names and reports the same whatever the timing or the
/// number of jobs, and writes the same bytes.
void runBatch(std::size_t count, const BatchOptions& options, MemoryBudget& budget,
              const PictureSource& pictures, const BatchResultSink& finished);

/// Estimates pictures 0 .. count - 1 at the settings, up to jobs at once within the budget, and
/// reports them in list order.
void runEstimates(std::size_t count, const CompressionSettings& settings, int jobs,
                  MemoryBudget& budget, const PictureSource& pictures,
                  const EstimateResultSink& finished);

/// The number of jobs when nobody chooses: one per core.
int defaultJobs();
