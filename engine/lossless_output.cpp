#include "engine/lossless_output.h"

#include "core/text_utils.h"
#include "engine/compression_mark.h"
#include "engine/frame_count.h"
#include "engine/jpeg_lossless.h"
#include "engine/output_format.h"
#include "engine/photo_metadata.h"
#include "engine/picture_io.h"
#include "engine/png_deflate.h"
#include "engine/png_pack.h"
#include "engine/webp_container.h"

#include <Magick++.h>
#include <lodepng.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view pngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::string_view jpegSignature("\xff\xd8\xff", 3);

struct FreeDeleter
{
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};

class CodecState
{
public:
    CodecState() { lodepng_state_init(&m_state); }
    ~CodecState() { lodepng_state_cleanup(&m_state); }
    CodecState(const CodecState&) = delete;
    CodecState& operator=(const CodecState&) = delete;
    LodePNGState& get() { return m_state; }

private:
    LodePNGState m_state;
};

// A colour mode owning its palette.
class ColourMode
{
public:
    ColourMode() { lodepng_color_mode_init(&m_mode); }
    explicit ColourMode(const LodePNGColorMode& mode) : ColourMode()
    {
        lodepng_color_mode_copy(&m_mode, &mode);
    }
    ColourMode(const ColourMode& other) : ColourMode(other.m_mode) {}
    ColourMode& operator=(const ColourMode& other)
    {
        if (this != &other) {
            lodepng_color_mode_copy(&m_mode, &other.m_mode);
        }
        return *this;
    }
    ~ColourMode() { lodepng_color_mode_cleanup(&m_mode); }
    LodePNGColorMode& get() { return m_mode; }
    const LodePNGColorMode& get() const { return m_mode; }

private:
    LodePNGColorMode m_mode;
};

// An animated PNG keeps its other frames in chunks a still PNG writer drops.
bool isAnimatedPng(std::string_view png)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(png.data());
    const unsigned char* end = begin + png.size();
    for (const unsigned char* chunk = begin + pngSignature.size(); chunk + 12 <= end;
         chunk = lodepng_chunk_next_const(chunk, end)) {
        if (lodepng_chunk_type_equals(chunk, "acTL")) {
            return true;
        }
        if (lodepng_chunk_type_equals(chunk, "IDAT")) {
            return false;
        }
    }
    return false;
}

// The picture's pixels as a PNG the image library writes quickly, at 16 bits where the source has
// more than 8; smallestPng() then finds its smallest form.
std::string pixelsAsPng(const Magick::Image& picture, const std::string& name)
{
    Magick::Image image(picture);
    image.strip();
    image.depth(picture.depth() > 8 ? 16 : 8);
    image.magick("png");
    image.defineValue("png", "compression-level", "1");
    return encodePicture(image, name + ".png");
}

bool samePixels(Magick::Image a, Magick::Image b)
{
    if (a.columns() != b.columns() || a.rows() != b.rows()) {
        return false;
    }
    const std::size_t samples = a.columns() * a.rows() * 4;
    std::vector<unsigned short> first(samples);
    std::vector<unsigned short> second(samples);
    a.write(0, 0, a.columns(), a.rows(), "RGBA", Magick::ShortPixel, first.data());
    b.write(0, 0, b.columns(), b.rows(), "RGBA", Magick::ShortPixel, second.data());
    return first == second;
}

// Lossless WebP of an 8-bit picture, with the colour under fully transparent pixels kept too;
// empty where the decoded result differs from the picture in any sample.
std::string losslessWebp(const Magick::Image& picture, const PhotoMetadata& metadata, int level,
                         const std::string& name)
{
    if (picture.depth() > 8) {
        return {};
    }
    Magick::Image image(picture);
    image.strip();
    image.magick("webp");
    image.quality(100);
    image.defineValue("webp", "lossless", "true");
    image.defineValue("webp", "exact", "true");
    image.defineValue("webp", "method", "6");
    if (!metadata.icc.empty()) {
        image.profile("ICC", Magick::Blob(metadata.icc.data(), metadata.icc.size()));
    }
    if (!metadata.exif.empty()) {
        const std::string exif = std::string("Exif\0\0", 6) + metadata.exif;
        image.profile("EXIF", Magick::Blob(exif.data(), exif.size()));
    }
    const std::string xmp = markedXmp(metadata.xmp, level);
    image.profile("XMP", Magick::Blob(xmp.data(), xmp.size()));
    std::string webp = withWebpMetadataFlags(encodePicture(image, name + ".webp"));
    Magick::Image check;
    decodePicture(check, webp, name + ".webp");
    return samePixels(picture, check) ? webp : std::string();
}

// What the source's pixels become, and under which extension; empty bytes where nothing is made.
LosslessOutput madeFor(const PictureItem& item, const std::string& sourceBytes,
                       const PhotoMetadata& marked, int level)
{
    const std::string_view bytes(sourceBytes);
    if (bytes.starts_with(jpegSignature)) {
        return {applyMetadataRule(recodeJpegLosslessly(sourceBytes), marked),
                extensionOf(item.sourcePath)};
    }
    if (bytes.starts_with(pngSignature)) {
        return {applyMetadataRule(smallestPng(sourceBytes), marked), "png"};
    }
    // A PNG or WebP holds one frame here; an animation stays as it is.
    if (animationFrames(bytes) > 1) {
        return {};
    }
    const std::string extension = asciiLower(extensionOf(item.sourcePath));
    const bool toPng = holdsFormatOf(sourceBytes, "gif") || holdsFormatOf(sourceBytes, "bmp") ||
                       holdsFormatOf(sourceBytes, "tiff");
    const bool toWebp = holdsFormatOf(sourceBytes, "webp") || holdsFormatOf(sourceBytes, "avif");
    if (!toPng && !toWebp) {
        return {};
    }
    Magick::Image picture;
    decodeCompletePicture(picture, sourceBytes, item.sourcePath);
    if (picture.colorSpace() == Magick::CMYKColorspace) {
        return {};
    }
    if (toWebp) {
        return {losslessWebp(picture, marked, level, item.sourcePath), "webp"};
    }
    const std::string png = smallestPng(pixelsAsPng(picture, item.sourcePath));
    return {png.empty() ? png : applyMetadataRule(png, marked), "png"};
}

// A first look at a colour form: the two filter choices that most often win, a fast deflate.
const PackEffort quickTrial{
    .filters = {LFS_MINSUM, LFS_ENTROPY}, .trial = {.level = 6}, .finals = {}};

// The pixels (8-bit or 16-bit RGBA as raw says) in the colour form mode, with the packer's
// filters and deflate.
unsigned packPng(const ColourMode& mode, const unsigned char* pixels, unsigned width,
                 unsigned height, unsigned depth, const PackEffort& effort, std::string& png)
{
    CodecState encoder;
    LodePNGState& state = encoder.get();
    state.info_raw.colortype = LCT_RGBA;
    state.info_raw.bitdepth = depth;
    state.encoder.auto_convert = 0;
    lodepng_color_mode_copy(&state.info_png.color, &mode.get());
    return packPng(state, pixels, width, height, effort, png);
}

// The smallest colour forms that hold the pixels exactly: without a palette (grey where every
// pixel is grey and the profile allows, 8 bits where 16-bit samples hold 8-bit values, no alpha
// where every pixel is opaque or one colour is the only transparent one), and, where 256 colours
// or fewer, a palette with transparent entries first, so tRNS ends early, then by brightness, so
// neighbouring indexes are similar colours for the row filters. Small pictures often come out
// smaller without the palette's own bytes, so both are tried.
std::vector<ColourMode> colourForms(const unsigned char* pixels, unsigned width, unsigned height,
                                    const LodePNGColorMode& raw, bool rgbProfile)
{
    LodePNGColorStats stats;
    lodepng_color_stats_init(&stats);
    if (rgbProfile) {
        stats.allow_greyscale = 0;
    }
    std::vector<ColourMode> forms;
    if (lodepng_compute_color_stats(&stats, pixels, width, height, &raw) != 0) {
        return forms;
    }
    const bool colour = stats.colored != 0 || rgbProfile;
    const bool alpha = stats.alpha != 0;
    ColourMode plain(lodepng_color_mode_make(
        colour ? (alpha ? LCT_RGBA : LCT_RGB) : (alpha ? LCT_GREY_ALPHA : LCT_GREY),
        colour || alpha ? std::max(stats.bits, 8u) : stats.bits));
    if (stats.key != 0 && !alpha) {
        LodePNGColorMode& mode = plain.get();
        const unsigned mask = (1u << mode.bitdepth) - 1;
        mode.key_defined = 1;
        mode.key_r = stats.key_r & mask;
        mode.key_g = stats.key_g & mask;
        mode.key_b = stats.key_b & mask;
    }
    forms.push_back(plain);
    if (stats.bits <= 8 && stats.numcolors >= 1 && stats.numcolors <= 256) {
        std::vector<unsigned> order(stats.numcolors);
        std::iota(order.begin(), order.end(), 0u);
        const unsigned char* colours = stats.palette;
        const auto key = [colours](unsigned entry) {
            const unsigned char* c = colours + 4 * entry;
            return std::pair(c[3] == 255 ? 1 : 0,
                             c[3] == 255 ? 299 * c[0] + 587 * c[1] + 114 * c[2] : int{c[3]});
        };
        std::stable_sort(order.begin(), order.end(),
                         [&key](unsigned a, unsigned b) { return key(a) < key(b); });
        const unsigned n = stats.numcolors;
        ColourMode palette(lodepng_color_mode_make(LCT_PALETTE, n <= 2    ? 1
                                                                : n <= 4  ? 2
                                                                : n <= 16 ? 4
                                                                          : 8));
        for (const unsigned entry : order) {
            const unsigned char* c = colours + 4 * entry;
            lodepng_palette_add(&palette.get(), c[0], c[1], c[2], c[3]);
        }
        forms.push_back(palette);
    }
    return forms;
}

} // namespace

std::string smallestPng(const std::string& png)
{
    const auto* data = reinterpret_cast<const unsigned char*>(png.data());
    if (isAnimatedPng(png)) {
        return {};
    }
    CodecState decoder;
    unsigned width = 0;
    unsigned height = 0;
    if (lodepng_inspect(&width, &height, &decoder.get(), data, png.size()) != 0) {
        return {};
    }
    const LodePNGInfo& info = decoder.get().info_png;
    const unsigned depth = info.color.bitdepth == 16 ? 16 : 8;
    // A filter byte, then the row's samples.
    const std::size_t expected =
        static_cast<std::size_t>(height) *
        (1 + (static_cast<std::size_t>(width) * lodepng_get_bpp(&info.color) + 7) / 8);
    if (info.interlace_method == 0) {
        useInflateFor(decoder.get().decoder.zlibsettings, &expected);
    }
    decoder.get().info_raw.colortype = LCT_RGBA;
    decoder.get().info_raw.bitdepth = depth;
    unsigned char* decoded = nullptr;
    const unsigned error =
        lodepng_decode(&decoded, &width, &height, &decoder.get(), data, png.size());
    const std::unique_ptr<unsigned char, FreeDeleter> pixels(decoded);
    if (error != 0 || !pixels) {
        return {};
    }
    const bool rgbProfile =
        info.iccp_defined != 0 && info.iccp_profile_size >= 20 &&
        std::string_view(reinterpret_cast<const char*>(info.iccp_profile) + 16, 4) != "GRAY";
    const std::size_t pixelCount = static_cast<std::size_t>(width) * height;
    ColourMode best(decoder.get().info_raw);
    std::size_t bestSize = 0;
    for (const ColourMode& mode :
         colourForms(pixels.get(), width, height, decoder.get().info_raw, rgbProfile)) {
        std::string trial;
        if (packPng(mode, pixels.get(), width, height, depth, quickTrial, trial) == 0 &&
            (bestSize == 0 || trial.size() < bestSize)) {
            bestSize = trial.size();
            best = mode;
        }
    }
    std::string packed;
    if (packPng(best, pixels.get(), width, height, depth, losslessEffortFor(pixelCount), packed) !=
        0) {
        return {};
    }
    return packed;
}

LosslessOutput makeLosslessOutput(const PictureItem& item, const std::string& sourceBytes,
                                  const CompressionSettings& settings)
{
    const bool strip = settings.output.stripMetadata;
    PhotoMetadata metadata = readPhotoMetadata(sourceBytes, strip);
    if (strip && metadata.turned) {
        // The pixels stay stored turned, so the orientation that shows them upright stays too.
        metadata.exif = readPhotoMetadata(sourceBytes, false).exif;
    }
    PhotoMetadata marked = metadata;
    marked.mark = compressionMark(settings.level);
    LosslessOutput best = madeFor(item, sourceBytes, marked, settings.level);
    const std::string_view source(sourceBytes);
    if (source.starts_with(jpegSignature) || source.starts_with(pngSignature)) {
        // The source itself under the metadata rule, unmarked, may still be the smaller.
        std::string own = applyMetadataRule(sourceBytes, metadata);
        if (best.bytes.empty() || own.size() < best.bytes.size()) {
            best.bytes = std::move(own);
        }
    }
    if (best.bytes.empty() || best.bytes.size() >= sourceBytes.size()) {
        return {sourceBytes, extensionOf(item.sourcePath)};
    }
    return best;
}
