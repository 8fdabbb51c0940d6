// What the similarity figure adds to an estimation pass, and how far its reduced scale strays
// from the figure at full size.
//   brv_bench_similarity_cost LEVEL ROUNDS PICTURE...
//   brv_bench_similarity_cost --accuracy LEVEL PICTURE...
// Each round estimates every picture one after another, as one estimation worker does, twice:
// without the figure (the one make step alone) and with it (estimatePicture(), which also
// compares the output with its source). Prints per round the seconds of both passes over all
// pictures (processor time), then their medians and the ratio with / without, then the same sums
// of each picture's least time over the rounds (steadier on a loaded machine).
// --accuracy prints per picture the engine's figure beside the luma SSIM of the same output at
// full size, reduced to 1/2, 1/3 and 1/4 each way by averaging, and at full size with the windows
// sampled every 2, 3 and 4 positions each way (both pictures read and turned upright as shown),
// then the largest difference from the full-size figure in each column.
#include "core/app_folders.h"
#include "core/huge_pages.h"
#include "core/text_utils.h"
#include "engine/image_ops.h"
#include "engine/make_picture.h"
#include "engine/memory_budget.h"
#include "engine/picture_io.h"
#include "engine/picture_item.h"
#include "engine/picture_step.h"
#include "engine/similarity.h"

#include <Magick++.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Processor time of the process: on a shared machine the wall time also counts waiting for a
// core, and the passes run on this one thread.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

PictureItem itemOf(const std::string& picture)
{
    PictureItem item = buildPictureItem(picture);
    item.originalSize = fileSize(item.sourcePath);
    return item;
}

// Every scale x scale block of values averaged into one; what is left over at the right and
// bottom edges is dropped.
Plane reducePlane(const Plane& plane, std::size_t scale)
{
    if (scale <= 1)
        return plane;
    Plane reduced;
    reduced.width = plane.width / scale;
    reduced.height = plane.height / scale;
    reduced.values.assign(reduced.width * reduced.height, 0.0f);
    const float weight = 1.0f / static_cast<float>(scale * scale);
    for (std::size_t y = 0; y < reduced.height * scale; ++y) {
        for (std::size_t x = 0; x < reduced.width * scale; ++x) {
            reduced.values[(y / scale) * reduced.width + x / scale] +=
                plane.values[y * plane.width + x] * weight;
        }
    }
    return reduced;
}

Plane uprightLuma(const std::string& bytes, const std::string& name)
{
    Magick::Image image;
    decodePicture(image, bytes, name);
    prepareForComparison(image);
    return yccPlane(image, YccChannel::Luma);
}

int accuracy(int level, const std::vector<std::string>& pictures)
{
    const CompressionSettings settings = CompressionSettings::forBatch(level);
    MemoryBudget budget(defaultMemoryBudget());
    constexpr std::size_t scales[] = {1, 2, 3, 4};
    std::vector<double> worst(std::size(scales) + 4, 0.0);
    std::printf("%-36s %9s %7s %7s %7s %7s %7s %7s %7s %7s\n", "picture", "pixels", "full", "1/2",
                "1/3", "1/4", "step 2", "step 3", "step 4", "engine");
    for (const std::string& picture : pictures) {
        const PictureItem item = itemOf(picture);
        try {
            const EstimateResult estimate = estimatePicture(item, settings, budget);
            const MadePicture made = makePicture(item, settings, budget);
            const std::string source = readRegularFile(picture);
            if (made.bytes == source) {
                continue; // the source's own bytes: the figure is 1 at any scale
            }
            const Plane a = uprightLuma(source, picture);
            const Plane b = uprightLuma(made.bytes, item.outputName);
            std::vector<double> figures;
            for (const std::size_t scale : scales) {
                figures.push_back(
                    structuralSimilarity(reducePlane(a, scale), reducePlane(b, scale)));
            }
            for (const std::size_t step : {2, 3, 4}) {
                figures.push_back(sampledSimilarity(a, b, step));
            }
            figures.push_back(estimate.similarity);
            std::printf("%-36s %9zu", fileNameOf(picture).c_str(), a.width * a.height);
            for (std::size_t i = 0; i < figures.size(); ++i) {
                worst[i] = std::max(worst[i], std::fabs(figures[i] - figures[0]));
                std::printf(" %7.4f", figures[i]);
            }
            std::printf("\n");
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", picture.c_str(), error.what());
        }
    }
    std::printf("%-36s %9s", "largest difference from full size", "");
    for (const double difference : worst) {
        std::printf(" %7.4f", difference);
    }
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool measureAccuracy = argc > 1 && std::strcmp(argv[1], "--accuracy") == 0;
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s LEVEL ROUNDS PICTURE...\n       %s --accuracy LEVEL PICTURE...\n",
                     argv[0], argv[0]);
        return 2;
    }
    // Memory as the programs have it: large buffers on huge pages.
    restartWithHugePageMemory(argv);
    std::vector<std::string> pictures;
    for (int i = 3; i < argc; ++i) {
        pictures.push_back(std::filesystem::absolute(argv[i]).string());
    }
    initImageLibrary();
    EnsureAppFolders();
    if (measureAccuracy) {
        return accuracy(std::atoi(argv[2]), pictures);
    }
    const int level = std::atoi(argv[1]);
    const int rounds = std::max(1, std::atoi(argv[2]));
    const CompressionSettings settings = CompressionSettings::forBatch(level);
    MemoryBudget budget(defaultMemoryBudget());
    std::vector<double> without;
    std::vector<double> with;
    // Per picture the least time of any round: the time a picture takes when nothing else
    // disturbs it, which the load of a shared machine only ever adds to.
    std::vector<double> leastPlain(pictures.size(), 1e9);
    std::vector<double> leastFigured(pictures.size(), 1e9);
    for (int round = 0; round < rounds; ++round) {
        double plain = 0;
        double figured = 0;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const std::string& picture = pictures[i];
            const PictureItem item = itemOf(picture);
            try {
                const double start = cpuSeconds();
                makePicture(item, settings, budget);
                const double made = cpuSeconds();
                const EstimateResult estimate = estimatePicture(item, settings, budget);
                const double compared = cpuSeconds();
                if (!estimate.ok())
                    std::fprintf(stderr, "%s: %s\n", picture.c_str(), estimate.error.c_str());
                plain += made - start;
                figured += compared - made;
                leastPlain[i] = std::min(leastPlain[i], made - start);
                leastFigured[i] = std::min(leastFigured[i], compared - made);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s: %s\n", picture.c_str(), error.what());
            }
        }
        without.push_back(plain);
        with.push_back(figured);
        std::printf("round %d: without the figure %.2f s, with it %.2f s (processor time)\n",
                    round + 1, without.back(), with.back());
    }
    const double plainMedian = median(without);
    const double figuredMedian = median(with);
    std::printf("median: without %.2f s, with %.2f s, ratio %.3f\n", plainMedian, figuredMedian,
                figuredMedian / plainMedian);
    double plainLeast = 0;
    double figuredLeast = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        plainLeast += leastPlain[i] < 1e9 ? leastPlain[i] : 0;
        figuredLeast += leastFigured[i] < 1e9 ? leastFigured[i] : 0;
    }
    std::printf("least per picture: without %.2f s, with %.2f s, ratio %.3f\n", plainLeast,
                figuredLeast, figuredLeast / plainLeast);
    return 0;
}
