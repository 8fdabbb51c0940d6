// Structural similarity of pictures to their source, on luma and on chroma.
//   brv_bench_ssim SOURCE PICTURE...
// prints one line per picture: "luma chroma", each the engine's mean SSIM of the Y, and the mean
// of the Cb and Cr, planes of full-range BT.601 YCbCr. Pictures with transparency are laid on
// white first, as JPEG outputs are. A picture of another size than the source prints "size".
#include "engine/image_ops.h"
#include "engine/picture_io.h"
#include "engine/similarity.h"

#include <Magick++.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Planes
{
    std::array<Plane, 3> ycc;
};

Planes readPlanes(const std::string& path)
{
    Magick::Image image;
    readPictureFile(image, path);
    prepareForComparison(image);
    return {{yccPlane(image, YccChannel::Luma), yccPlane(image, YccChannel::BlueDifference),
             yccPlane(image, YccChannel::RedDifference)}};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SOURCE PICTURE...\n", argv[0]);
        return 2;
    }
    initImageLibrary();
    try {
        const Planes source = readPlanes(argv[1]);
        for (int i = 2; i < argc; ++i) {
            const Planes picture = readPlanes(argv[i]);
            if (picture.ycc[0].width != source.ycc[0].width ||
                picture.ycc[0].height != source.ycc[0].height) {
                std::printf("size\n");
                continue;
            }
            const double luma = structuralSimilarity(source.ycc[0], picture.ycc[0]);
            const double chroma = (structuralSimilarity(source.ycc[1], picture.ycc[1]) +
                                   structuralSimilarity(source.ycc[2], picture.ycc[2])) /
                                  2;
            std::printf("%.6f %.6f\n", luma, chroma);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
