// Bytes and similarity of the output formats over a set of pictures.
//   brv_bench_fit_formats [--jobs N] [--level L] PICTURE...
// Estimates every picture (the file a run writes, and its luma SSIM to the source, as the window
// and brvcompress --estimate give them) in the automatic format at level L (default 5), then, for
// WebP and AVIF, searches by bisection the highest level whose mean similarity still reaches the
// automatic format's. Prints per level tried: the format, the level, the bytes of all outputs
// against those of the sources, and the mean and lowest similarity; then one line per format at
// the level found. Pictures that fail are counted and left out of the sums.
#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/batch_runner.h"
#include "engine/image_ops.h"
#include "engine/memory_budget.h"
#include "engine/picture_item.h"
#include "engine/picture_step.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct Figures
{
    int level = 0;
    std::uint64_t sourceBytes = 0;
    std::uint64_t outputBytes = 0;
    double meanSimilarity = 0;
    double lowestSimilarity = 1;
    int failed = 0;
};

const char* formatName(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Webp:
        return "webp";
    case OutputFormat::Avif:
        return "avif";
    default:
        return "auto";
    }
}

Figures estimateAll(const std::vector<PictureItem>& items, OutputFormat format, int level, int jobs)
{
    CompressionSettings settings = CompressionSettings::forBatch(level);
    settings.output.format = format;
    MemoryBudget budget(defaultMemoryBudget());
    Figures figures;
    figures.level = level;
    double sum = 0;
    int counted = 0;
    runEstimates(
        items.size(), settings, jobs, budget,
        [&](std::size_t i) { return std::optional<PictureItem>(items[i]); },
        [&](std::size_t, const EstimateResult& estimate) {
            if (!estimate.ok()) {
                ++figures.failed;
                return true;
            }
            figures.sourceBytes += estimate.originalSize;
            figures.outputBytes += estimate.size;
            sum += estimate.similarity;
            figures.lowestSimilarity = std::min(figures.lowestSimilarity, estimate.similarity);
            ++counted;
            return true;
        });
    figures.meanSimilarity = counted > 0 ? sum / counted : 0;
    std::printf("%-5s level %3d: %12llu -> %12llu bytes (%5.1f%%), similarity mean %.4f, lowest "
                "%.4f, %d failed\n",
                formatName(format), level, static_cast<unsigned long long>(figures.sourceBytes),
                static_cast<unsigned long long>(figures.outputBytes),
                figures.sourceBytes > 0 ? 100.0 * figures.outputBytes / figures.sourceBytes : 0.0,
                figures.meanSimilarity, figures.lowestSimilarity, figures.failed);
    std::fflush(stdout);
    return figures;
}

// The highest level whose mean similarity reaches target; similarity falls as the level rises.
Figures searchLevel(const std::vector<PictureItem>& items, OutputFormat format, double target,
                    int jobs)
{
    std::map<int, Figures> tried;
    const auto at = [&](int level) -> const Figures& {
        auto found = tried.find(level);
        if (found == tried.end())
            found = tried.emplace(level, estimateAll(items, format, level, jobs)).first;
        return found->second;
    };
    int low = 0;
    int high = 100;
    if (at(low).meanSimilarity < target)
        return at(low);
    if (at(high).meanSimilarity >= target)
        return at(high);
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (at(middle).meanSimilarity >= target ? low : high) = middle;
    }
    return at(low);
}

} // namespace

int main(int argc, char** argv)
{
    int jobs = defaultJobs();
    int level = 5;
    std::vector<PictureItem> items;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--jobs" || arg == "--level") && i + 1 < argc) {
            (arg == "--jobs" ? jobs : level) = std::atoi(argv[++i]);
            continue;
        }
        PictureItem item = buildPictureItem(arg);
        if (!item.isSupported)
            continue;
        item.originalSize = fileSize(arg);
        item.isLoaded = true;
        items.push_back(item);
    }
    if (items.empty()) {
        std::fprintf(stderr, "usage: brv_bench_fit_formats [--jobs N] [--level L] PICTURE...\n");
        return 2;
    }
    EnsureAppFolders();
    initImageLibrary();

    const Figures automatic = estimateAll(items, OutputFormat::Auto, level, jobs);
    std::vector<std::pair<OutputFormat, Figures>> found{{OutputFormat::Auto, automatic}};
    for (const OutputFormat format : {OutputFormat::Webp, OutputFormat::Avif})
        found.emplace_back(format, searchLevel(items, format, automatic.meanSimilarity, jobs));

    std::printf("\n%zu pictures; the automatic format at level %d, WebP and AVIF at the highest "
                "level reaching its mean similarity:\n",
                items.size(), level);
    for (const auto& [format, figures] : found) {
        std::printf("  %-5s level %3d: %12llu bytes (%5.1f%% of the sources, %5.1f%% of auto), "
                    "similarity mean %.4f, lowest %.4f\n",
                    formatName(format), figures.level,
                    static_cast<unsigned long long>(figures.outputBytes),
                    100.0 * figures.outputBytes / std::max<std::uint64_t>(figures.sourceBytes, 1),
                    100.0 * figures.outputBytes / std::max<std::uint64_t>(automatic.outputBytes, 1),
                    figures.meanSimilarity, figures.lowestSimilarity);
    }
    return 0;
}
