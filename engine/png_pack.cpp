#include "engine/png_pack.h"

#include <cstdlib>
#include <memory>

namespace {

// Up to this many pixels zopfli and trying each row's five filters cost a few tens of
// milliseconds a picture, and win back what libdeflate's best level leaves (bench/README.md).
// Up to the second bound a palette picture still affords three filter choices and libdeflate's
// near-optimal parser.
constexpr std::size_t smallPicture = 256 * 256;
constexpr std::size_t mediumPicture = 1000000;

const PackEffort smallPictureEffort{.filters = {LFS_ZERO, LFS_MINSUM, LFS_ENTROPY, LFS_BRUTE_FORCE},
                                    .trial = {.level = 6},
                                    .finals = {{.zopfliIterations = 15}}};

struct FreeDeleter
{
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using MallocBytes = std::unique_ptr<unsigned char, FreeDeleter>;

unsigned encodeOnce(LodePNGState& state, const unsigned char* pixels, unsigned width,
                    unsigned height, std::string& png)
{
    unsigned char* encoded = nullptr;
    std::size_t size = 0;
    const unsigned error = lodepng_encode(&encoded, &size, pixels, width, height, &state);
    const MallocBytes owned(encoded);
    if (error == 0) {
        png.assign(reinterpret_cast<const char*>(encoded), size);
    }
    return error;
}

// The filter type of each row of a non-interlaced PNG made by encodeOnce(); empty when the file
// cannot be read back.
std::vector<unsigned char> rowFilters(const std::string& png)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(png.data());
    const unsigned char* end = begin + png.size();
    unsigned width = 0;
    unsigned height = 0;
    LodePNGState state;
    lodepng_state_init(&state);
    const unsigned inspected = lodepng_inspect(&width, &height, &state, begin, png.size());
    const std::size_t rowBytes =
        (static_cast<std::size_t>(width) * lodepng_get_bpp(&state.info_png.color) + 7) / 8 + 1;
    lodepng_state_cleanup(&state);
    if (inspected != 0) {
        return {};
    }
    std::string compressed;
    for (const unsigned char* chunk = begin + 8; chunk + 12 <= end;
         chunk = lodepng_chunk_next_const(chunk, end)) {
        if (lodepng_chunk_type_equals(chunk, "IDAT")) {
            compressed.append(reinterpret_cast<const char*>(lodepng_chunk_data_const(chunk)),
                              lodepng_chunk_length(chunk));
        }
        if (lodepng_chunk_type_equals(chunk, "IEND")) {
            break;
        }
    }
    unsigned char* raw = nullptr;
    std::size_t rawSize = 0;
    const unsigned error = lodepng_zlib_decompress(
        &raw, &rawSize, reinterpret_cast<const unsigned char*>(compressed.data()),
        compressed.size(), &lodepng_default_decompress_settings);
    const MallocBytes owned(raw);
    if (error != 0 || rawSize != rowBytes * height) {
        return {};
    }
    std::vector<unsigned char> filters(height);
    for (unsigned row = 0; row < height; ++row) {
        filters[row] = raw[row * rowBytes];
    }
    return filters;
}

} // namespace

PackEffort paletteEffortFor(std::size_t pixelCount)
{
    if (pixelCount <= smallPicture) {
        return smallPictureEffort;
    }
    if (pixelCount <= mediumPicture) {
        return {.filters = {LFS_ZERO, LFS_MINSUM, LFS_ENTROPY},
                .trial = {.level = 6},
                .finals = {{.level = 12}}};
    }
    // One pass, as fast as before: the near-optimal parser would take most of the batch's time.
    return {.filters = {LFS_ZERO}, .trial = {}, .finals = {{.level = 6}}};
}

PackEffort losslessEffortFor(std::size_t pixelCount)
{
    if (pixelCount <= smallPicture) {
        return smallPictureEffort;
    }
    if (pixelCount <= mediumPicture) {
        // Neither deflate wins on every picture: zopfli mostly does, libdeflate's best level on
        // some 16-bit photos.
        return {.filters = {LFS_ZERO, LFS_MINSUM, LFS_ENTROPY, LFS_BRUTE_FORCE},
                .trial = {.level = 6},
                .finals = {{.level = 12}, {.zopfliIterations = 5}}};
    }
    return {.filters = {LFS_ZERO, LFS_MINSUM, LFS_ENTROPY},
            .trial = {.level = 6},
            .finals = {{.level = 12}}};
}

unsigned packPng(LodePNGState& state, const unsigned char* pixels, unsigned width, unsigned height,
                 const PackEffort& effort, std::string& png)
{
    state.encoder.filter_palette_zero = 0;
    state.info_png.interlace_method = 0;
    if (effort.filters.size() == 1 && effort.finals.size() == 1) {
        state.encoder.filter_strategy = effort.filters.front();
        useDeflate(state.encoder.zlibsettings, effort.finals.front());
        return encodeOnce(state, pixels, width, height, png);
    }
    useDeflate(state.encoder.zlibsettings, effort.trial);
    std::string best;
    for (const LodePNGFilterStrategy strategy : effort.filters) {
        state.encoder.filter_strategy = strategy;
        std::string trial;
        const unsigned error = encodeOnce(state, pixels, width, height, trial);
        if (error != 0) {
            return error;
        }
        if (best.empty() || trial.size() < best.size()) {
            best = std::move(trial);
        }
    }
    if (best.empty()) {
        return encodeOnce(state, pixels, width, height, png);
    }
    // The same rows again, deflated harder: the filters chosen are kept as they were tried.
    const std::vector<unsigned char> filters = rowFilters(best);
    if (!filters.empty()) {
        state.encoder.filter_strategy = LFS_PREDEFINED;
        state.encoder.predefined_filters = filters.data();
        for (const DeflateEffort& deflate : effort.finals) {
            useDeflate(state.encoder.zlibsettings, deflate);
            std::string packed;
            const unsigned error = encodeOnce(state, pixels, width, height, packed);
            if (error != 0) {
                state.encoder.predefined_filters = nullptr;
                return error;
            }
            if (packed.size() < best.size()) {
                best = std::move(packed);
            }
        }
        state.encoder.predefined_filters = nullptr;
    }
    png = std::move(best);
    return 0;
}
