// Bytes and time of the palette path's stages on PNG pictures, per libdeflate level and per
// quantizer speed and dithering.
//   brv_bench_deflate_levels QUALITY ROUNDS PICTURE.png...
// Each picture is decoded once; per round it is quantized at QUALITY (the engine's settings:
// speed 4, full dithering), then its indices are deflated at every libdeflate level 1 to 12. Then
// quantizing and remapping are timed at speeds 1 to 10 with full dithering and at speed 4 without
// it, and the bytes and luma SSIM of the palette pictures at several dithering levels. Prints per
// setting the total bytes over all pictures and the median seconds of a pass, overall and for
// pictures below and from one megapixel up.
#include "engine/similarity.h"

#include <libdeflate.h>
#include <libimagequant.h>
#include <lodepng.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// One decoded input, kept in memory for all rounds so that decoding stays out of the timings. rgba
// holds four bytes a pixel, row after row without padding.
struct Picture
{
    std::string name;
    std::vector<unsigned char> rgba;
    unsigned width = 0;
    unsigned height = 0;
};

// Seconds on a clock that never runs backwards; only the difference of two calls means anything.
double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sorts its own copy, so the caller's per-round order survives. An even count averages the two
// middle values: 1, 2, 3, 10 gives 2.5. Needs at least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Quantizes and remaps; returns the indices and palette size, or nothing when the quality is out
// of reach.
bool quantize(const Picture& picture, int quality, int speed, float dithering,
              std::vector<unsigned char>& indices)
{
    liq_attr* attr = liq_attr_create();
    // Minimum and maximum are the same, so quantizing fails when the quality cannot be reached
    // instead of settling for less.
    liq_set_quality(attr, quality, quality);
    liq_set_speed(attr, speed);
    // The image refers to the pixels without copying them, so picture.rgba must stay unchanged
    // until liq_image_destroy. A gamma of 0 selects the library's default.
    liq_image* image =
        liq_image_create_rgba(attr, picture.rgba.data(), static_cast<int>(picture.width),
                              static_cast<int>(picture.height), 0.0);
    liq_result* result = nullptr;
    bool ok = liq_image_quantize(image, attr, &result) == LIQ_OK;
    if (ok) {
        // Dithering is applied while remapping, so the level has to be set before the indices are
        // written.
        liq_set_dithering_level(result, dithering);
        // One byte a pixel is enough, since a palette has at most 256 colours.
        indices.resize(static_cast<std::size_t>(picture.width) * picture.height);
        ok = liq_write_remapped_image(result, image, indices.data(), indices.size()) == LIQ_OK;
        liq_result_destroy(result);
    }
    liq_image_destroy(image);
    liq_attr_destroy(attr);
    return ok;
}

// The PNG scanlines LodePNG deflates for a palette picture: a filter byte (none) before each row.
std::vector<unsigned char> scanlines(const std::vector<unsigned char>& indices, unsigned width,
                                     unsigned height)
{
    std::vector<unsigned char> lines;
    // Each row grows by one byte: a 3 by 2 picture has 6 indices and 8 bytes of scanlines.
    lines.reserve(indices.size() + height);
    for (unsigned y = 0; y < height; ++y) {
        lines.push_back(0);
        lines.insert(lines.end(), indices.begin() + static_cast<std::ptrdiff_t>(y) * width,
                     indices.begin() + static_cast<std::ptrdiff_t>(y + 1) * width);
    }
    return lines;
}

// Returns only the compressed size; the output itself is dropped. Allocating the compressor and
// the buffer is part of what callers time.
std::size_t deflate(const std::vector<unsigned char>& data, int level)
{
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    // The bound is the worst case for this input size, so the compressed data fits even when it
    // does not shrink.
    std::vector<unsigned char> out(libdeflate_zlib_compress_bound(compressor, data.size()));
    const std::size_t size =
        libdeflate_zlib_compress(compressor, data.data(), data.size(), out.data(), out.size());
    libdeflate_free_compressor(compressor);
    return size;
}

// Luma of 8-bit RGBA laid on white, as the engine compares pictures.
Plane lumaOnWhite(const unsigned char* rgba, unsigned width, unsigned height)
{
    Plane plane;
    plane.width = width;
    plane.height = height;
    plane.values.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < plane.values.size(); ++i) {
        // Blends each channel with white by alpha: a fully transparent pixel becomes 255 whatever
        // its colour, an opaque one keeps its own. The weights below add up to 1, so luma stays
        // within 0 to 255.
        const float a = rgba[4 * i + 3] / 255.0f;
        float rgb[3];
        for (int c = 0; c < 3; ++c)
            rgb[c] = rgba[4 * i + c] * a + 255.0f * (1 - a);
        plane.values[i] = 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2];
    }
    return plane;
}

// The indices turned back into RGBA through the palette of the same quantization.
struct Quantized
{
    std::vector<unsigned char> indices;
    std::vector<unsigned char> rgba;
};

// Takes the same steps as quantize(), but also looks up each index in the palette, giving the
// pixels a viewer would see for the similarity measurement. It is not used for timing.
bool quantizeWithPixels(const Picture& picture, int quality, int speed, float dithering,
                        Quantized& out)
{
    liq_attr* attr = liq_attr_create();
    liq_set_quality(attr, quality, quality);
    liq_set_speed(attr, speed);
    liq_image* image =
        liq_image_create_rgba(attr, picture.rgba.data(), static_cast<int>(picture.width),
                              static_cast<int>(picture.height), 0.0);
    liq_result* result = nullptr;
    bool ok = liq_image_quantize(image, attr, &result) == LIQ_OK;
    if (ok) {
        liq_set_dithering_level(result, dithering);
        out.indices.resize(static_cast<std::size_t>(picture.width) * picture.height);
        ok = liq_write_remapped_image(result, image, out.indices.data(), out.indices.size()) ==
             LIQ_OK;
        // Read after remapping, which may still adjust the palette. It belongs to the result, so
        // the colours are copied out before that is destroyed.
        const liq_palette* palette = liq_get_palette(result);
        out.rgba.resize(out.indices.size() * 4);
        for (std::size_t i = 0; i < out.indices.size(); ++i) {
            const liq_color& c = palette->entries[out.indices[i]];
            out.rgba[4 * i] = c.r;
            out.rgba[4 * i + 1] = c.g;
            out.rgba[4 * i + 2] = c.b;
            out.rgba[4 * i + 3] = c.a;
        }
        liq_result_destroy(result);
    }
    liq_image_destroy(image);
    liq_attr_destroy(attr);
    return ok;
}

// Figures of one setting, summed over the pictures. The three vectors are indexed by round and
// always have the same length; the bytes are those of the first round alone.
struct Row
{
    std::size_t bytes = 0;
    std::size_t smallBytes = 0;
    std::vector<double> seconds, smallSeconds, largeSeconds;
};

constexpr std::size_t megapixel = 1000000;

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s QUALITY ROUNDS PICTURE.png...\n", argv[0]);
        return 2;
    }
    const int quality = std::atoi(argv[1]);
    // At least one round, also when the argument is no number, so each row has a value to take the
    // median of.
    const int rounds = std::max(1, std::atoi(argv[2]));
    std::vector<Picture> pictures;
    for (int i = 3; i < argc; ++i) {
        Picture picture;
        picture.name = argv[i];
        unsigned char* decoded = nullptr;
        // A picture that cannot be decoded is reported and left out, and the run goes on with the
        // others.
        if (lodepng_decode32_file(&decoded, &picture.width, &picture.height, argv[i]) != 0) {
            std::fprintf(stderr, "cannot decode %s\n", argv[i]);
            continue;
        }
        // 4ull makes the multiplication 64-bit, so a large picture does not overflow unsigned. The
        // decoder's buffer is then freed here, as the picture has its own copy.
        picture.rgba.assign(decoded, decoded + 4ull * picture.width * picture.height);
        std::free(decoded);
        pictures.push_back(std::move(picture));
    }

    std::map<float, double> ssimSums;
    std::map<float, int> ssimCounts;
    std::map<float, std::map<int, std::size_t>> ditherBytes;
    std::map<std::string, Row> rows;
    std::vector<std::string> order;
    // Adds one picture's measurement to the row for key, creating the row on first use.
    auto add = [&](const std::string& key, std::size_t bytes, bool small, double seconds,
                   std::size_t round) {
        // The map sorts by text, which would put "deflate level 10" before "deflate level 2";
        // order remembers the sequence in which settings first appeared, for printing.
        if (!rows.count(key))
            order.push_back(key);
        Row& row = rows[key];
        // All three grow together, so a round without small or without large pictures counts as 0
        // seconds there.
        if (row.seconds.size() <= round) {
            row.seconds.resize(round + 1);
            row.smallSeconds.resize(round + 1);
            row.largeSeconds.resize(round + 1);
        }
        // Bytes are counted in one round only, or the totals would be multiplied by the number of
        // rounds. Seconds are kept for each round.
        if (round == 0) {
            row.bytes += bytes;
            if (small)
                row.smallBytes += bytes;
        }
        row.seconds[round] += seconds;
        (small ? row.smallSeconds : row.largeSeconds)[round] += seconds;
    };

    for (int round = 0; round < rounds; ++round) {
        for (const Picture& picture : pictures) {
            const bool small = static_cast<std::size_t>(picture.width) * picture.height < megapixel;
            std::vector<unsigned char> indices;
            double start = now();
            // When the quality is out of reach, the picture is left out of every stage of this
            // round.
            if (!quantize(picture, quality, 4, 1.0f, indices))
                continue;
            // No bytes here: the deflate rows below carry the sizes for these indices.
            add("quantize speed 4 dither 1.0", 0, small, now() - start, round);
            // Built once, outside the timed part, so all twelve levels compress the same input.
            const std::vector<unsigned char> lines =
                scanlines(indices, picture.width, picture.height);
            for (int level = 1; level <= 12; ++level) {
                start = now();
                const std::size_t size = deflate(lines, level);
                add("deflate level " + std::to_string(level), size, small, now() - start, round);
            }
            for (int speed : {3, 6, 8}) {
                start = now();
                quantize(picture, quality, speed, 1.0f, indices);
                // Taken before the deflate below, which only supplies the size; the row's seconds
                // cover quantizing and remapping alone.
                const double took = now() - start;
                add("quantize speed " + std::to_string(speed) + " dither 1.0",
                    deflate(scanlines(indices, picture.width, picture.height), 10), small, took,
                    round);
            }
            // Similarity and size per dithering level are not timed, so one round is enough.
            if (round == 0) {
                const Plane source =
                    lumaOnWhite(picture.rgba.data(), picture.width, picture.height);
                // These values are also the map keys. Floats work as keys here because each lookup
                // uses the very value that was stored, never a recomputed one.
                for (const float dithering : {1.0f, 0.75f, 0.5f, 0.25f, 0.0f}) {
                    Quantized made;
                    // A failed setting adds neither to the sum nor to the count, so each mean
                    // covers just the pictures that succeeded with it.
                    if (!quantizeWithPixels(picture, quality, 4, dithering, made))
                        continue;
                    const double ssim = structuralSimilarity(
                        source, lumaOnWhite(made.rgba.data(), picture.width, picture.height));
                    const std::vector<unsigned char> madeLines =
                        scanlines(made.indices, picture.width, picture.height);
                    ssimSums[dithering] += ssim;
                    ssimCounts[dithering] += 1;
                    for (const int level : {6, 8, 10}) {
                        ditherBytes[dithering][level] += deflate(madeLines, level);
                    }
                    std::printf("%-40s dither %.2f ssim %.4f\n", picture.name.c_str(), dithering,
                                ssim);
                }
            }
            // Full dithering at speed 4 was timed at the top of the loop; these two show how much
            // of that time dithering takes.
            for (const float dithering : {0.5f, 0.0f}) {
                start = now();
                quantize(picture, quality, 4, dithering, indices);
                const double took = now() - start;
                char key[64];
                std::snprintf(key, sizeof key, "quantize speed 4 dither %.2f", dithering);
                add(key, deflate(scanlines(indices, picture.width, picture.height), 10), small,
                    took, round);
            }
        }
    }
    std::printf("%-30s %12s %12s %10s %10s %10s\n", "stage", "bytes", "small bytes", "all s",
                "<1MP s", ">=1MP s");
    for (const std::string& key : order) {
        const Row& row = rows[key];
        // Each median is taken over rounds, of the time a round spent on all its pictures
        // together, not over single pictures.
        std::printf("%-30s %12zu %12zu %10.3f %10.3f %10.3f\n", key.c_str(), row.bytes,
                    row.smallBytes, median(row.seconds), median(row.smallSeconds),
                    median(row.largeSeconds));
    }
    // The map runs from dithering 0.00 up to 1.00. A level has an entry only after a success, so
    // its count is at least 1 in the division.
    for (const auto& [dithering, sum] : ssimSums) {
        std::printf("dither %.2f: mean luma SSIM %.4f; bytes at level 6 %zu, 8 %zu, 10 %zu\n",
                    dithering, sum / ssimCounts[dithering], ditherBytes[dithering][6],
                    ditherBytes[dithering][8], ditherBytes[dithering][10]);
    }
    return 0;
}
