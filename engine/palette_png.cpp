#include "engine/palette_png.h"

#include "engine/palette_png_internal.h"
#include "engine/png_pack.h"

#include <libimagequant.h>
#include <lodepng.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

namespace {

struct AttrDeleter
{
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageDeleter
{
    void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultDeleter
{
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};
struct FileDeleter
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Half-strength error diffusion: full strength spends a third of a palette picture's bytes on
// dither noise, which also lowers its similarity to the source (bench/README.md).
constexpr float ditheringLevel = 0.5f;

// The palette's entries in the order they are written, and each old index's new one.
struct PaletteOrder
{
    std::vector<unsigned> entries;
    std::array<unsigned char, 256> newIndex{};
};

// Entries with transparency first, so the tRNS chunk ends at the last of them, then by
// brightness, so neighbouring indexes hold similar colours and the row filters find smaller
// differences (bench/png-effort).
PaletteOrder paletteOrder(const liq_palette& palette)
{
    PaletteOrder order;
    order.entries.resize(palette.count);
    std::iota(order.entries.begin(), order.entries.end(), 0u);
    const auto key = [&palette](unsigned entry) {
        const liq_color& c = palette.entries[entry];
        const int brightness = 299 * c.r + 587 * c.g + 114 * c.b;
        return std::pair(c.a == 255 ? 1 : 0, c.a == 255 ? brightness : int{c.a});
    };
    std::stable_sort(order.entries.begin(), order.entries.end(),
                     [&key](unsigned a, unsigned b) { return key(a) < key(b); });
    for (std::size_t i = 0; i < order.entries.size(); ++i) {
        order.newIndex[order.entries[i]] = static_cast<unsigned char>(i);
    }
    return order;
}

class EncoderState
{
public:
    EncoderState() { lodepng_state_init(&m_state); }
    ~EncoderState() { lodepng_state_cleanup(&m_state); }
    EncoderState(const EncoderState&) = delete;
    EncoderState& operator=(const EncoderState&) = delete;
    LodePNGState* get() { return &m_state; }

private:
    LodePNGState m_state;
};

std::unique_ptr<unsigned char[]> allocateNoThrow(std::size_t size)
{
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[size]);
}

} // namespace

namespace palette_png_internal {

int encodePalettePngWith(const RgbaPixels& pixels, int quality, std::string& png,
                         const IndexAllocator& allocateIndices)
{
    const unsigned width = pixels.width;
    const unsigned height = pixels.height;
    // The quantizer would spread its loops over a thread per core, where the programs already
    // work on one picture per core: the extra threads only spin waiting for each other.
    omp_set_num_threads(1);
    std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
    if (!attr) {
        return 0;
    }
    liq_set_quality(attr.get(), quality, quality);
    std::unique_ptr<liq_image, ImageDeleter> image(liq_image_create_rgba(
        attr.get(), pixels.samples.get(), static_cast<int>(width), static_cast<int>(height), 0.0));
    liq_result* quantized = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &quantized) != LIQ_OK) {
        std::unique_ptr<liq_result, ResultDeleter> discard(quantized);
        return 0;
    }
    std::unique_ptr<liq_result, ResultDeleter> result(quantized);

    const std::size_t pixelCount = static_cast<std::size_t>(width) * height;
    std::unique_ptr<unsigned char[]> indices = allocateIndices(pixelCount);
    if (!indices) {
        return 0;
    }
    liq_set_dithering_level(result.get(), ditheringLevel);
    if (liq_write_remapped_image(result.get(), image.get(), indices.get(), pixelCount) != LIQ_OK) {
        return 0;
    }
    const liq_palette* palette = liq_get_palette(result.get());

    const PaletteOrder order = paletteOrder(*palette);
    for (std::size_t i = 0; i < pixelCount; ++i) {
        indices[i] = order.newIndex[indices[i]];
    }

    EncoderState state;
    LodePNGState* s = state.get();
    // The palette is already the smallest form of these pixels.
    s->encoder.auto_convert = 0;
    s->info_raw.colortype = LCT_PALETTE;
    s->info_raw.bitdepth = 8;
    s->info_png.color.colortype = LCT_PALETTE;
    s->info_png.color.bitdepth = 8;
    for (const unsigned entry : order.entries) {
        const liq_color& c = palette->entries[entry];
        lodepng_palette_add(&s->info_png.color, c.r, c.g, c.b, c.a);
        lodepng_palette_add(&s->info_raw, c.r, c.g, c.b, c.a);
    }
    if (packPng(*s, indices.get(), width, height, paletteEffortFor(pixelCount), png) != 0) {
        return 0;
    }
    return 1;
}

int quantizePixelsWith(const RgbaPixels& pixels, const std::string& outputPath, int quality,
                       PictureItem* snapshot, const IndexAllocator& allocateIndices)
{
    std::string png;
    if (encodePalettePngWith(pixels, quality, png, allocateIndices) != 1) {
        return 0;
    }
    std::unique_ptr<std::FILE, FileDeleter> file(std::fopen(outputPath.c_str(), "wb"));
    if (!file) {
        return 0;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file.get()) == png.size();
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) {
        // A short write (full disk) is no usable palette PNG; the caller falls back.
        return 0;
    }
    if (snapshot != nullptr) {
        snapshot->compressedSize = static_cast<std::uint32_t>(png.size());
    }
    return 1;
}

} // namespace palette_png_internal

bool decodePngPixels(const std::string& bytes, RgbaPixels& pixels)
{
    unsigned char* decoded = nullptr;
    const unsigned error = lodepng_decode_memory(
        &decoded, &pixels.width, &pixels.height,
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), LCT_RGBA, 8);
    pixels.samples.reset(decoded);
    return error == 0 && pixels.samples;
}

int encodePalettePng(const RgbaPixels& pixels, int quality, std::string& png)
{
    return palette_png_internal::encodePalettePngWith(pixels, quality, png, allocateNoThrow);
}

int quantizePixels(const RgbaPixels& pixels, const std::string& outputPath, int quality,
                   PictureItem* snapshot)
{
    return palette_png_internal::quantizePixelsWith(pixels, outputPath, quality, snapshot,
                                                    allocateNoThrow);
}

int quantizePng(const std::string& inputPath, const std::string& outputPath, int quality,
                PictureItem* snapshot)
{
    unsigned char* decoded = nullptr;
    RgbaPixels pixels;
    const unsigned error = lodepng_decode_file(&decoded, &pixels.width, &pixels.height,
                                               inputPath.c_str(), LCT_RGBA, 8);
    pixels.samples.reset(decoded);
    if (error != 0 || !pixels.samples) {
        return -1;
    }
    return quantizePixels(pixels, outputPath, quality, snapshot);
}
