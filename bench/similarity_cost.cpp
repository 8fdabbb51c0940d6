// What the similarity figure adds to an estimation pass.
//   brv_bench_similarity_cost LEVEL ROUNDS PICTURE...
// Each round estimates every picture one after another, as one estimation worker does, twice:
// without the figure (the compressor's estimation entry: the output a run at LEVEL publishes, into
// a scratch file) and with it (estimatePicture(), which also compares that output with its
// source). Prints per round the seconds of both passes over all pictures, then their medians and
// the ratio with / without.
#include "core/app_folders.h"
#include "core/huge_pages.h"
#include "core/text_utils.h"
#include "engine/compressor.h"
#include "engine/image_ops.h"
#include "engine/memory_budget.h"
#include "engine/picture_item.h"
#include "engine/picture_step.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s LEVEL ROUNDS PICTURE...\n", argv[0]);
        return 2;
    }
    // Memory as the programs have it: large buffers on huge pages.
    restartWithHugePageMemory(argv);
    // Taken before the library starts: the program's folders may move the working directory.
    std::vector<std::string> pictures;
    for (int i = 3; i < argc; ++i) {
        pictures.push_back(std::filesystem::absolute(argv[i]).string());
    }
    initImageLibrary();
    EnsureAppFolders();
    const int level = std::atoi(argv[1]);
    const int rounds = std::max(1, std::atoi(argv[2]));
    const CompressionSettings settings = CompressionSettings::forBatch(level);
    MemoryBudget budget(defaultMemoryBudget());
    std::vector<double> without;
    std::vector<double> with;
    for (int round = 0; round < rounds; ++round) {
        std::chrono::steady_clock::duration plain{};
        std::chrono::steady_clock::duration figured{};
        for (const std::string& picture : pictures) {
            PictureItem item = buildPictureItem(picture);
            item.originalSize = fileSize(item.sourcePath);
            const std::string scratch =
                GetZipFolder() + "similarity-cost." + extensionOf(item.outputName);
            try {
                const auto start = std::chrono::steady_clock::now();
                estimateItem(item, item.sourcePath, scratch, settings);
                const auto made = std::chrono::steady_clock::now();
                const EstimateResult estimate = estimatePicture(item, settings, budget);
                const auto compared = std::chrono::steady_clock::now();
                if (!estimate.ok())
                    std::fprintf(stderr, "%s: %s\n", picture.c_str(), estimate.error.c_str());
                plain += made - start;
                figured += compared - made;
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s: %s\n", picture.c_str(), error.what());
            }
            std::filesystem::remove(scratch);
        }
        without.push_back(seconds(plain));
        with.push_back(seconds(figured));
        std::printf("round %d: without the figure %.2f s, with it %.2f s\n", round + 1,
                    without.back(), with.back());
    }
    const double plainMedian = median(without);
    const double figuredMedian = median(with);
    std::printf("median: without %.2f s, with %.2f s, ratio %.3f\n", plainMedian, figuredMedian,
                figuredMedian / plainMedian);
    return 0;
}
