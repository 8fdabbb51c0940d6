// What telling an animation costs beside making its output: the frame count walks the file's
// blocks, while the make step decodes the first frame and compresses it, and a read of every frame
// (what asking the image library for the count would do) decodes them all.
//   brv_bench_frame_count ROUNDS
// Makes animated GIFs of 2 and 60 frames (640 x 480 noise) in a temporary folder; per picture,
// prints the median processor seconds of ROUNDS runs of each, and the ratios to the make step.
#include "bench/cpu_time.h"
#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/frame_count.h"
#include "engine/image_ops.h"
#include "engine/make_picture.h"
#include "engine/memory_budget.h"
#include "engine/picture_io.h"
#include "engine/picture_item.h"
#include "engine/picture_step.h"

#include <Magick++.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <vector>

namespace {

void writeAnimation(const std::string& path, int frames)
{
    std::list<Magick::Image> images;
    for (int i = 0; i < frames; ++i) {
        Magick::Image frame(Magick::Geometry(640, 480), Magick::Color("white"));
        frame.addNoise(Magick::GaussianNoise);
        frame.quantizeColors(256);
        frame.quantize();
        frame.animationDelay(10);
        frame.magick("gif");
        images.push_back(frame);
    }
    Magick::Blob blob;
    Magick::writeImages(images.begin(), images.end(), &blob, true);
    writeFileBytes(path, std::string(static_cast<const char*>(blob.data()), blob.length()));
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    initImageLibrary();
    EnsureAppFolders();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brv-frame-count-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::printf("%-10s %12s %12s %12s %10s %10s\n", "picture", "count s", "make s", "all frames s",
                "count/make", "all/make");
    for (const int frames : {2, 60}) {
        const std::string path = (folder / (std::to_string(frames) + "-frames.gif")).string();
        writeAnimation(path, frames);
        const std::string bytes = readRegularFile(path);
        PictureItem item = buildPictureItem(path);
        item.originalSize = fileSize(path);
        MemoryBudget budget(defaultMemoryBudget());
        std::size_t counted = 0;
        const double count = medianSeconds(rounds, [&] { counted += animationFrames(bytes); });
        const double make = medianSeconds(
            rounds, [&] { makePicture(item, CompressionSettings::forBatch(5), budget); });
        const double all = medianSeconds(rounds, [&] {
            std::list<Magick::Image> images;
            Magick::readImages(&images, Magick::Blob(bytes.data(), bytes.size()));
        });
        std::printf(
            "%-10s %12.6f %12.6f %12.6f %10.5f %10.2f\n",
            (std::to_string(counted / static_cast<std::size_t>(rounds)) + " frames").c_str(), count,
            make, all, count / make, all / make);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
