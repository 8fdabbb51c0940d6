// Bytes against time of the PNG writer's choices, on PNG pictures.
//   brv_bench_png_effort [--only TEXT] QUALITY ROUNDS PICTURE.png...
// Each picture is decoded once and quantized once at QUALITY as a run does (half-strength
// dithering). Then its palette picture (in the quantizer's palette order and sorted as the engine
// sorts it) and its full-colour pixels (the smallest lossless colour form LodePNG chooses) are
// encoded with every row filter choice and several deflate efforts. Prints per picture size class
// (to 64K pixels, to 1M, above) and setting the total bytes and the median seconds of a round.
// --only keeps the settings whose name contains TEXT.
#include "engine/png_deflate.h"

#include <libimagequant.h>
#include <lodepng.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace {

// One decoded picture with the two palette forms quantize() makes of it. The indices belong to
// palette and the sortedIndices to sortedPalette; both pairs give a pixel the same colour, but an
// index from one pair is wrong in the other.
struct Picture
{
    std::vector<unsigned char> rgba;
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> indices;
    std::vector<std::array<unsigned char, 4>> palette;
    std::vector<unsigned char> sortedIndices;
    std::vector<std::array<unsigned char, 4>> sortedPalette;
};

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sorts its own copy, so the caller's list keeps its order. An even count gives the upper middle
// value, so {1, 2, 3, 4} gives 3; an empty list, as after zero rounds, gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Needs rgba, width and height filled in. It appends to the palettes and to sortedIndices, so it
// may run only once per picture. On false main() drops the picture from every setting, the
// lossless ones included.
bool quantize(Picture& picture, int quality)
{
    liq_attr* attr = liq_attr_create();
    // With the minimum equal to the target, libimagequant refuses a picture it cannot bring to
    // this quality, instead of returning a worse one.
    liq_set_quality(attr, quality, quality);
    // The library reads the pixels in place, so rgba must not change or move until
    // liq_image_destroy().
    liq_image* image =
        liq_image_create_rgba(attr, picture.rgba.data(), static_cast<int>(picture.width),
                              static_cast<int>(picture.height), 0.0);
    liq_result* result = nullptr;
    bool ok = liq_image_quantize(image, attr, &result) == LIQ_OK;
    if (ok) {
        liq_set_dithering_level(result, 0.5f);
        picture.indices.resize(static_cast<std::size_t>(picture.width) * picture.height);
        ok = liq_write_remapped_image(result, image, picture.indices.data(),
                                      picture.indices.size()) == LIQ_OK;
        // Fetched after the remapping, which may still adjust the palette's colours.
        const liq_palette* palette = liq_get_palette(result);
        for (unsigned i = 0; i < palette->count; ++i) {
            const liq_color& c = palette->entries[i];
            picture.palette.push_back({c.r, c.g, c.b, c.a});
        }
        liq_result_destroy(result);
    }
    liq_image_destroy(image);
    liq_attr_destroy(attr);
    if (!ok) {
        return false;
    }
    // Transparent entries first, then by brightness, as the engine orders them.
    std::vector<unsigned> order(picture.palette.size());
    std::iota(order.begin(), order.end(), 0u);
    // Alpha 0 gives (0, 0), alpha 128 gives (0, 128), opaque red (1, 76245) and opaque white (1,
    // 255000). With the entries that are not opaque in front, PNG's transparency chunk can stop at
    // the last of them.
    const auto key = [&picture](unsigned e) {
        const auto& c = picture.palette[e];
        return std::pair(c[3] == 255 ? 1 : 0,
                         c[3] == 255 ? 299 * c[0] + 587 * c[1] + 114 * c[2] : int{c[3]});
    };
    // Stable, so entries with equal keys stay in the quantizer's order and the result is
    // repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&key](unsigned a, unsigned b) { return key(a) < key(b); });
    // Maps an old index to its new place: order {2, 0, 1} gives newIndex[2] = 0, newIndex[0] = 1
    // and newIndex[1] = 2. The quantizer makes at most 256 colours, so a place fits in a byte.
    std::array<unsigned char, 256> newIndex{};
    for (std::size_t i = 0; i < order.size(); ++i) {
        newIndex[order[i]] = static_cast<unsigned char>(i);
        picture.sortedPalette.push_back(picture.palette[order[i]]);
    }
    for (const unsigned char index : picture.indices) {
        picture.sortedIndices.push_back(newIndex[index]);
    }
    return true;
}

struct Setting
{
    std::string name;
    bool palette;
    bool sorted;
    LodePNGFilterStrategy filter;
    DeflateEffort deflate;
    std::size_t largestPixels; ///< pictures above are left out of the setting (too slow)
};

// Returns the size of the PNG, which is thrown away, or 0 if LodePNG reports an error. The time
// main() takes around this call therefore also covers building the palettes and freeing the
// output.
std::size_t encode(const Picture& picture, const Setting& setting)
{
    LodePNGState state;
    lodepng_state_init(&state);
    // LodePNG by default leaves the rows of palette pictures unfiltered whatever the strategy;
    // without this line the palette settings would not differ by filter.
    state.encoder.filter_palette_zero = 0;
    state.encoder.filter_strategy = setting.filter;
    useDeflate(state.encoder.zlibsettings, setting.deflate);
    const unsigned char* pixels = picture.rgba.data();
    if (setting.palette) {
        // Automatic conversion could choose another colour form or palette order. With it off and
        // the same palette on the input and output side, the indices are written as they stand.
        // The lossless settings keep it on.
        state.encoder.auto_convert = 0;
        for (LodePNGColorMode* mode : {&state.info_raw, &state.info_png.color}) {
            mode->colortype = LCT_PALETTE;
            mode->bitdepth = 8;
            for (const auto& c : setting.sorted ? picture.sortedPalette : picture.palette) {
                lodepng_palette_add(mode, c[0], c[1], c[2], c[3]);
            }
        }
        pixels = setting.sorted ? picture.sortedIndices.data() : picture.indices.data();
    }
    unsigned char* out = nullptr;
    std::size_t size = 0;
    const unsigned error =
        lodepng_encode(&out, &size, pixels, picture.width, picture.height, &state);
    std::free(out);
    lodepng_state_cleanup(&state);
    return error == 0 ? size : 0;
}

// The bounds are inclusive: 256 x 256 is 65536 pixels and class 0, one pixel more is class 1, and
// 1000001 pixels are class 2. The cast keeps the product from wrapping in 32 bits.
int sizeClass(const Picture& picture)
{
    const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
    return pixels <= 65536 ? 0 : pixels <= 1000000 ? 1 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string only;
    // Shifting by two puts QUALITY at argv[1] with or without the option, so the code below reads
    // fixed positions.
    if (argc > 2 && std::string(argv[1]) == "--only") {
        only = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s [--only TEXT] QUALITY ROUNDS PICTURE.png...\n", argv[0]);
        return 2;
    }
    const int quality = std::atoi(argv[1]);
    const int rounds = std::atoi(argv[2]);
    std::vector<Picture> pictures;
    for (int i = 3; i < argc; ++i) {
        Picture picture;
        unsigned char* decoded = nullptr;
        if (lodepng_decode32_file(&decoded, &picture.width, &picture.height, argv[i]) != 0) {
            std::fprintf(stderr, "%s: not decoded\n", argv[i]);
            continue;
        }
        picture.rgba.assign(decoded,
                            decoded + static_cast<std::size_t>(picture.width) * picture.height * 4);
        std::free(decoded);
        if (quantize(picture, quality)) {
            pictures.push_back(std::move(picture));
        }
    }
    // The largest std::size_t, a limit no picture exceeds.
    const std::size_t all = ~std::size_t(0);
    const std::size_t medium = 1000000;
    std::vector<Setting> settings;
    const std::pair<const char*, LodePNGFilterStrategy> filters[] = {
        {"zero", LFS_ZERO}, {"minsum", LFS_MINSUM}, {"entropy", LFS_ENTROPY}};
    // Gives 48 settings: palette unsorted, palette sorted and lossless, each with three filters
    // times five deflate efforts plus one brute force run. A name reads like "palette sorted
    // minsum libdeflate 9".
    for (const bool palette : {true, false}) {
        for (const bool sorted : palette ? std::vector{false, true} : std::vector{false}) {
            for (const auto& [filterName, filter] : filters) {
                const std::string prefix = std::string(palette ? "palette" : "lossless") +
                                           (sorted ? " sorted " : " ") + filterName;
                for (const int level : {6, 9, 10, 12}) {
                    settings.push_back({prefix + " libdeflate " + std::to_string(level),
                                        palette,
                                        sorted,
                                        filter,
                                        {.level = level},
                                        all});
                }
                settings.push_back({prefix + " zopfli 15",
                                    palette,
                                    sorted,
                                    filter,
                                    {.zopfliIterations = 15},
                                    medium});
            }
            // Brute force compresses every row once per filter type to pick the best, hence the
            // lowest pixel limit: only the smallest size class is measured.
            settings.push_back({std::string(palette ? "palette" : "lossless") +
                                    (sorted ? " sorted" : "") + " brute libdeflate 12",
                                palette,
                                sorted,
                                LFS_BRUTE_FORCE,
                                {.level = 12},
                                65536});
        }
    }
    std::printf("%-40s %14s %10s %14s %10s %14s %10s\n", "setting", "bytes<=64K", "s", "bytes<=1M",
                "s", "bytes>1M", "s");
    for (const Setting& setting : settings) {
        // A plain substring test: "libdeflate 1" keeps levels 10 and 12, and without --only the
        // empty text is found in every name.
        if (setting.name.find(only) == std::string::npos) {
            continue;
        }
        std::array<std::size_t, 3> bytes{};
        std::array<std::vector<double>, 3> times;
        for (int round = 0; round < rounds; ++round) {
            std::array<double, 3> spent{};
            for (const Picture& picture : pictures) {
                const int size = sizeClass(picture);
                // A skipped picture adds neither bytes nor time, so a class wholly above the limit
                // prints 0 and 0.000, which means not measured.
                if (static_cast<std::size_t>(picture.width) * picture.height >
                    setting.largestPixels) {
                    continue;
                }
                const double start = now();
                const std::size_t made = encode(picture, setting);
                spent[size] += now() - start;
                // Every round encodes the same pictures, so the bytes are summed once while the
                // time is taken each round.
                if (round == 0) {
                    bytes[size] += made;
                }
            }
            // One total per class and round; the median is over rounds, not over pictures.
            for (int c = 0; c < 3; ++c) {
                times[c].push_back(spent[c]);
            }
        }
        std::printf("%-40s %14zu %10.3f %14zu %10.3f %14zu %10.3f\n", setting.name.c_str(),
                    bytes[0], median(times[0]), bytes[1], median(times[1]), bytes[2],
                    median(times[2]));
        // Shows each finished row at once even when the output goes to a file, since a setting can
        // take long.
        std::fflush(stdout);
    }
    return 0;
}
