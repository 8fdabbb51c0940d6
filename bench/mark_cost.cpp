// What reading the "already compressed" mark costs beside what listing a picture does anyway:
// reading its bytes, and reading its header (its size) through the image library.
//   brv_bench_mark_cost ROUNDS PICTURE...
// Per picture, prints the median processor seconds of ROUNDS runs of each of the three, the mark
// found or not, and the ratio of the mark's read to the header's.
#include "bench/cpu_time.h"
#include "engine/compression_mark.h"
#include "engine/image_ops.h"
#include "engine/picture_io.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const int rounds = argc > 2 ? std::atoi(argv[1]) : 0;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: brv_bench_mark_cost ROUNDS PICTURE...\n");
        return 2;
    }
    initImageLibrary();
    std::printf("%-40s %10s %10s %10s %6s %8s\n", "picture", "read s", "header s", "mark s",
                "marked", "mark/hdr");
    for (int i = 2; i < argc; ++i) {
        const std::string path = argv[i];
        std::string bytes;
        const double read = medianSeconds(rounds, [&] { bytes = readRegularFile(path); });
        const double header = medianSeconds(rounds, [&] {
            std::string copy = bytes;
            readPictureHeader(copy, path);
        });
        bool marked = false;
        const double mark = medianSeconds(rounds, [&] { marked = carriesCompressionMark(bytes); });
        std::printf("%-40s %10.6f %10.6f %10.6f %6s %8.3f\n",
                    path.substr(path.rfind('/') + 1).c_str(), read, header, mark,
                    marked ? "yes" : "no", header > 0 ? mark / header : 0.0);
    }
    return 0;
}
