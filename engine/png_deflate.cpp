/*
 * Plugs libdeflate and zopfli into LodePNG through its custom zlib hooks. useDeflate() and
 * useInflateFor() store a callback and a pointer in the settings; LodePNG later passes those
 * settings back to the callback, which reads its parameters through custom_context. A callback
 * either returns 0 and hands over a malloc'ed buffer, or returns an error code and leaves out and
 * outSize untouched.
 */
#include "engine/png_deflate.h"

#include <libdeflate.h>
#include <lodepng.h>
#include <zopfli/zopfli.h>

#include <cstdlib>
#include <memory>

namespace {

// LodePNG's code for an allocation that failed.
constexpr unsigned outOfMemory = 83;

struct CompressorDeleter
{
    void operator()(libdeflate_compressor* compressor) const
    {
        libdeflate_free_compressor(compressor);
    }
};

unsigned compressZopfli(unsigned char** out, std::size_t* outSize, const unsigned char* in,
                        std::size_t inSize, int iterations)
{
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = iterations;
    // Zopfli grows its output with realloc(), as LodePNG frees it with free().
    unsigned char* buffer = nullptr;
    // ZopfliCompress() appends to whatever buffer and size it is given, so both must start out
    // empty.
    std::size_t written = 0;
    ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, in, inSize, &buffer, &written);
    if (buffer == nullptr) {
        return outOfMemory;
    }
    *out = buffer;
    *outSize = written;
    return 0;
}

unsigned compressZlib(unsigned char** out, std::size_t* outSize, const unsigned char* in,
                      std::size_t inSize, const LodePNGCompressSettings* settings)
{
    const auto& effort = *static_cast<const DeflateEffort*>(settings->custom_context);
    // Any zopfli iteration count above 0 wins, and level is then ignored.
    if (effort.zopfliIterations > 0) {
        return compressZopfli(out, outSize, in, inSize, effort.zopfliIterations);
    }
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(effort.level));
    if (!compressor) {
        return outOfMemory;
    }
    // The bound covers the worst case for inSize, so incompressible data, which grows a little,
    // still fits the buffer.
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
    // Either allocation can fail alone, and free() accepts null. A null buffer does mean failure
    // here, because an expected size of 0 still asks for one byte: malloc(0) may return null.
    if (!decompressor || buffer == nullptr) {
        std::free(buffer);
        return outOfMemory;
    }
    std::size_t written = 0;
    // Passing &written lets a stream that inflates to less than expected succeed with its real
    // size. One that holds more does not fit the buffer and ends as an error.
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

void useDeflate(LodePNGCompressSettings& settings, const DeflateEffort& effort)
{
    // The callback belongs in custom_zlib, not custom_deflate, as it writes the whole zlib stream
    // with header and checksum.
    settings.custom_zlib = compressZlib;
    settings.custom_context = &effort;
}

void useInflateFor(LodePNGDecompressSettings& settings, const std::size_t* expectedSize)
{
    settings.custom_zlib = inflateZlib;
    settings.custom_context = expectedSize;
}
