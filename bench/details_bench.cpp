// Times loading the details (pixel size, file size, preview JPEG) of pictures two ways, alternately
// in one process: decoding every picture in full, as loading did before, and the program's
// readPictureDetails(), which decodes a JPEG at a reduced size for its preview.
//
//   brv_details_bench [--runs R] PICTURE...

#include "core/text_utils.h"
#include "engine/image_ops.h"
#include "engine/picture_io.h"

#include <Magick++.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Loading as it was before: the whole picture decoded, then fitted into the preview box.
PictureDetails fullDecodeDetails(const std::string& sourcePath, const std::string& previewPath)
{
    PictureDetails details;
    try {
        Magick::Image image;
        readPictureFile(image, sourcePath);
        details.width = static_cast<std::uint32_t>(image.baseColumns());
        details.height = static_cast<std::uint32_t>(image.baseRows());
        details.fileSize = static_cast<std::uint32_t>(image.fileSize());
        details.read = true;
        writePreview(image, previewPath);
        details.previewWritten = true;
    } catch (const std::exception& error) {
        details.error = error.what();
    }
    return details;
}

bool isJpeg(const std::string& path)
{
    const std::string extension = asciiLower(extensionOf(path));
    return extension == "jpg" || extension == "jpeg";
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Totals
{
    std::vector<double> all;
    std::vector<double> jpeg;
};

using Loader = PictureDetails (*)(const std::string&, const std::string&);

// One pass over every picture; adds the pass's total and JPEG-only seconds. Returns the details.
std::vector<PictureDetails> timePass(Loader load, const std::vector<std::string>& pictures,
                                     const std::string& previewPath, Totals& totals)
{
    std::vector<PictureDetails> found;
    double all = 0;
    double jpeg = 0;
    for (const std::string& picture : pictures) {
        const auto start = std::chrono::steady_clock::now();
        found.push_back(load(picture, previewPath));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        all += took.count();
        if (isJpeg(picture)) {
            jpeg += took.count();
        }
    }
    totals.all.push_back(all);
    totals.jpeg.push_back(jpeg);
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    std::vector<std::string> pictures;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            // Loading changes the working directory to the program's folder.
            pictures.push_back(fs::absolute(argument).string());
        }
    }
    if (pictures.empty()) {
        std::fprintf(stderr, "usage: brv_details_bench [--runs R] PICTURE...\n");
        return 2;
    }
    initImageLibrary();
    const std::string previewPath =
        (fs::temp_directory_path() / "brv_details_bench_preview.jpg").string();
    const auto jpegCount = std::count_if(pictures.begin(), pictures.end(), isJpeg);

    Totals full;
    Totals reduced;
    int mismatches = 0;
    for (int run = 0; run < runs; ++run) {
        // Alternate which way goes first, so a drift in the machine's load hits both alike.
        std::vector<PictureDetails> a;
        std::vector<PictureDetails> b;
        if (run % 2 == 0) {
            a = timePass(fullDecodeDetails, pictures, previewPath, full);
            b = timePass(readPictureDetails, pictures, previewPath, reduced);
        } else {
            b = timePass(readPictureDetails, pictures, previewPath, reduced);
            a = timePass(fullDecodeDetails, pictures, previewPath, full);
        }
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            if (a[i].width != b[i].width || a[i].height != b[i].height ||
                a[i].fileSize != b[i].fileSize || a[i].previewWritten != b[i].previewWritten) {
                ++mismatches;
                std::fprintf(stderr, "details differ: %s\n", pictures[i].c_str());
            }
        }
        std::fprintf(stderr, "run %d of %d: full %.2f s, reduced %.2f s\n", run + 1, runs,
                     full.all.back(), reduced.all.back());
    }
    fs::remove(previewPath);

    std::printf("%zu pictures (%ld JPEG), %d runs, median seconds per pass:\n", pictures.size(),
                static_cast<long>(jpegCount), runs);
    std::printf("  full decode     %7.2f s   JPEG only %7.2f s\n", median(full.all),
                median(full.jpeg));
    std::printf("  reduced decode  %7.2f s   JPEG only %7.2f s\n", median(reduced.all),
                median(reduced.jpeg));
    std::printf("  reduced / full  %7.2f     JPEG only %7.2f\n",
                median(reduced.all) / median(full.all), median(reduced.jpeg) / median(full.jpeg));
    std::printf("  pixel size, file size or preview differing between the two: %d\n", mismatches);
    return mismatches == 0 ? 0 : 1;
}
