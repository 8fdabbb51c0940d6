#include "engine/png_deflate.h"

#include <libdeflate.h>
#include <lodepng.h>

#include <cstdlib>
#include <memory>

namespace {

// Levels 1 to 9 are greedy and lazy parsers; 10 to 12 are libdeflate's near-optimal parser,
// which on palette pictures writes 12 to 16% less than level 9 at twice its time or more, and
// 17 times the time of level 6 (bench/README.md). Small pictures take it: a few milliseconds.
constexpr int nearOptimalLevel = 10;
// Above this many pixels the near-optimal parser's time is what the whole rest of the picture
// costs, and level 6 writes about a fifth more (at half-strength dithering, about what level 10
// wrote at full strength).
constexpr std::size_t largePicture = 1000000;
constexpr int largePictureLevel = 6;

// Every level with static storage: LodePNG's settings carry a pointer to the one chosen.
constexpr int levels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// LodePNG's code for an allocation that failed.
constexpr unsigned outOfMemory = 83;

struct CompressorDeleter
{
    void operator()(libdeflate_compressor* compressor) const
    {
        libdeflate_free_compressor(compressor);
    }
};

unsigned compressZlib(unsigned char** out, std::size_t* outSize, const unsigned char* in,
                      std::size_t inSize, const LodePNGCompressSettings* settings)
{
    const int level = *static_cast<const int*>(settings->custom_context);
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(level));
    if (!compressor) {
        return outOfMemory;
    }
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), inSize);
    // LodePNG frees the result with free().
    auto* buffer = static_cast<unsigned char*>(std::malloc(bound));
    if (buffer == nullptr) {
        return outOfMemory;
    }
    const std::size_t written =
        libdeflate_zlib_compress(compressor.get(), in, inSize, buffer, bound);
    if (written == 0) {
        std::free(buffer);
        return outOfMemory;
    }
    *out = buffer;
    *outSize = written;
    return 0;
}

struct DecompressorDeleter
{
    void operator()(libdeflate_decompressor* decompressor) const
    {
        libdeflate_free_decompressor(decompressor);
    }
};

unsigned inflateZlib(unsigned char** out, std::size_t* outSize, const unsigned char* in,
                     std::size_t inSize, const LodePNGDecompressSettings* settings)
{
    const std::size_t expected = *static_cast<const std::size_t*>(settings->custom_context);
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    // LodePNG frees the result with free().
    auto* buffer = static_cast<unsigned char*>(std::malloc(expected == 0 ? 1 : expected));
    if (!decompressor || buffer == nullptr) {
        std::free(buffer);
        return outOfMemory;
    }
    std::size_t written = 0;
    if (libdeflate_zlib_decompress(decompressor.get(), in, inSize, buffer, expected, &written) !=
        LIBDEFLATE_SUCCESS) {
        std::free(buffer);
        return 1;
    }
    *out = buffer;
    *outSize = written;
    return 0;
}

} // namespace

int deflateLevelFor(std::size_t pixelCount)
{
    return pixelCount > largePicture ? largePictureLevel : nearOptimalLevel;
}

void useDeflateFor(LodePNGCompressSettings& settings, std::size_t pixelCount)
{
    settings.custom_zlib = compressZlib;
    settings.custom_context = &levels[deflateLevelFor(pixelCount)];
}

void useInflateFor(LodePNGDecompressSettings& settings, const std::size_t* expectedSize)
{
    settings.custom_zlib = inflateZlib;
    settings.custom_context = expectedSize;
}
