// Structural similarity of pictures to their source, on luma and on chroma.
//   brv_bench_ssim SOURCE PICTURE...
// prints one line per picture: "luma chroma", each the mean SSIM (Gaussian window of 11 x 11,
// sigma 1.5, K1 0.01, K2 0.03, over the positions where the whole window fits) of the Y, and the
// mean of the Cb and Cr, planes of full-range BT.601 YCbCr. Pictures with transparency are laid on
// white first, as JPEG outputs are. A picture of another size than the source prints "size".
#include <Magick++.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Plane = std::vector<float>;

struct Planes
{
    std::size_t width = 0;
    std::size_t height = 0;
    std::array<Plane, 3> ycc;
};

Planes readPlanes(const std::string& path)
{
    Magick::Image image;
    image.quiet(true);
    image.read(path + "[0]");
    if (image.matte()) {
        image.backgroundColor(Magick::Color("white"));
        image.alphaChannel(MagickCore::RemoveAlphaChannel);
    }
    image.colorSpace(Magick::sRGBColorspace);
    Planes planes;
    planes.width = image.columns();
    planes.height = image.rows();
    const std::size_t count = planes.width * planes.height;
    std::vector<float> rgb(count * 3);
    image.write(0, 0, planes.width, planes.height, "RGB", Magick::FloatPixel, rgb.data());
    for (Plane& plane : planes.ycc) {
        plane.resize(count);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const float r = rgb[3 * i] * 255.0f;
        const float g = rgb[3 * i + 1] * 255.0f;
        const float b = rgb[3 * i + 2] * 255.0f;
        planes.ycc[0][i] = 0.299f * r + 0.587f * g + 0.114f * b;
        planes.ycc[1][i] = 128.0f - 0.168736f * r - 0.331264f * g + 0.5f * b;
        planes.ycc[2][i] = 128.0f + 0.5f * r - 0.418688f * g - 0.081312f * b;
    }
    return planes;
}

constexpr int radius = 5;

std::array<float, 2 * radius + 1> gaussianWindow()
{
    std::array<float, 2 * radius + 1> window{};
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        window[i + radius] = std::exp(-(i * i) / (2.0f * 1.5f * 1.5f));
        sum += window[i + radius];
    }
    for (float& w : window) {
        w /= sum;
    }
    return window;
}

// Filters with the window over the valid region: (width - 10) x (height - 10) values.
Plane filterValid(const Plane& in, std::size_t width, std::size_t height)
{
    static const auto window = gaussianWindow();
    const std::size_t outWidth = width - 2 * radius;
    const std::size_t outHeight = height - 2 * radius;
    Plane rows(outWidth * height);
    for (std::size_t y = 0; y < height; ++y) {
        const float* line = &in[y * width];
        for (std::size_t x = 0; x < outWidth; ++x) {
            float sum = 0;
            for (int k = 0; k <= 2 * radius; ++k) {
                sum += window[k] * line[x + k];
            }
            rows[y * outWidth + x] = sum;
        }
    }
    Plane out(outWidth * outHeight);
    for (std::size_t y = 0; y < outHeight; ++y) {
        for (std::size_t x = 0; x < outWidth; ++x) {
            float sum = 0;
            for (int k = 0; k <= 2 * radius; ++k) {
                sum += window[k] * rows[(y + k) * outWidth + x];
            }
            out[y * outWidth + x] = sum;
        }
    }
    return out;
}

double ssim(const Plane& a, const Plane& b, std::size_t width, std::size_t height)
{
    if (width <= 2 * radius || height <= 2 * radius) {
        double same = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            same += a[i] == b[i] ? 1 : 0;
        }
        return same / static_cast<double>(a.size());
    }
    const std::size_t count = a.size();
    Plane aa(count), bb(count), ab(count);
    for (std::size_t i = 0; i < count; ++i) {
        aa[i] = a[i] * a[i];
        bb[i] = b[i] * b[i];
        ab[i] = a[i] * b[i];
    }
    const Plane muA = filterValid(a, width, height);
    const Plane muB = filterValid(b, width, height);
    const Plane sA = filterValid(aa, width, height);
    const Plane sB = filterValid(bb, width, height);
    const Plane sAB = filterValid(ab, width, height);
    const double c1 = (0.01 * 255) * (0.01 * 255);
    const double c2 = (0.03 * 255) * (0.03 * 255);
    double total = 0;
    for (std::size_t i = 0; i < muA.size(); ++i) {
        const double ma = muA[i];
        const double mb = muB[i];
        const double va = sA[i] - ma * ma;
        const double vb = sB[i] - mb * mb;
        const double cov = sAB[i] - ma * mb;
        total +=
            ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
    }
    return total / static_cast<double>(muA.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SOURCE PICTURE...\n", argv[0]);
        return 2;
    }
    Magick::InitializeMagick(nullptr);
    try {
        const Planes source = readPlanes(argv[1]);
        for (int i = 2; i < argc; ++i) {
            const Planes picture = readPlanes(argv[i]);
            if (picture.width != source.width || picture.height != source.height) {
                std::printf("size\n");
                continue;
            }
            const double luma = ssim(source.ycc[0], picture.ycc[0], source.width, source.height);
            const double chroma =
                (ssim(source.ycc[1], picture.ycc[1], source.width, source.height) +
                 ssim(source.ycc[2], picture.ycc[2], source.width, source.height)) /
                2;
            std::printf("%.6f %.6f\n", luma, chroma);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
