#include "engine/png_deflate.h"

#include <libdeflate.h>
#include <lodepng.h>

#include <cstdlib>
#include <memory>

namespace {

// The first of libdeflate's near-optimal levels: on dithered palette pictures it writes 16% less
// than LodePNG's own deflate, within 1% of level 12, which takes twice its time.
constexpr int compressionLevel = 10;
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
                      std::size_t inSize, const LodePNGCompressSettings*)
{
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(compressionLevel));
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

} // namespace

void useBestDeflate(LodePNGCompressSettings& settings)
{
    settings.custom_zlib = compressZlib;
}
