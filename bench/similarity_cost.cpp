// What the similarity figure adds to an estimation pass.
//   brv_bench_similarity_cost LEVEL ROUNDS PICTURE...
// Each round estimates every picture one after another, as one estimation worker does: the
// output a run at LEVEL publishes (the compressor's estimation entry, into a scratch file), then
// the luma SSIM of that output to its source. Prints per round the seconds of both parts over all
// pictures, then their medians and the ratio (estimate + figure) / estimate.
#include "core/app_folders.h"
#include "core/huge_pages.h"
#include "core/text_utils.h"
#include "engine/compressor.h"
#include "engine/image_ops.h"
#include "engine/picture_item.h"
#include "engine/similarity.h"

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
    const CompressionSettings settings = CompressionSettings::forEstimate(level);
    std::vector<double> estimates;
    std::vector<double> figures;
    for (int round = 0; round < rounds; ++round) {
        std::chrono::steady_clock::duration estimating{};
        std::chrono::steady_clock::duration comparing{};
        for (const std::string& picture : pictures) {
            PictureItem item = buildPictureItem(picture);
            item.originalSize = fileSize(item.sourcePath);
            const std::string scratch =
                GetZipFolder() + "similarity-cost." + extensionOf(item.outputName);
            try {
                const auto start = std::chrono::steady_clock::now();
                estimateItem(item, item.sourcePath, scratch, settings);
                const auto made = std::chrono::steady_clock::now();
                lumaSimilarity(item.sourcePath, scratch);
                const auto compared = std::chrono::steady_clock::now();
                estimating += made - start;
                comparing += compared - made;
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s: %s\n", picture.c_str(), error.what());
            }
            std::filesystem::remove(scratch);
        }
        estimates.push_back(seconds(estimating));
        figures.push_back(seconds(comparing));
        std::printf("round %d: estimate %.2f s, figure %.2f s\n", round + 1, estimates.back(),
                    figures.back());
    }
    const double estimate = median(estimates);
    const double figure = median(figures);
    std::printf("median: estimate %.2f s, figure %.2f s, ratio %.3f\n", estimate, figure,
                (estimate + figure) / estimate);
    return 0;
}
