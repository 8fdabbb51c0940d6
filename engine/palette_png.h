#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/picture_item.h"

/// A picture as 8-bit red, green, blue and alpha samples, row after row, in a malloc'ed buffer.
struct RgbaPixels
{
    struct FreeDeleter
    {
        void operator()(unsigned char* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<unsigned char, FreeDeleter> samples;
    unsigned width = 0;
    unsigned height = 0;
};

/// Decodes PNG bytes to 8-bit RGBA exactly as quantizePng() decodes its input file; false when
/// they are no decodable PNG or memory runs out.
bool decodePngPixels(const std::string& bytes, RgbaPixels& pixels);

/// Quantizes pixels already decoded into the bytes of a palette PNG: 1 when made, 0 when the
/// quality cannot be reached or encoding fails (one line on stderr), as quantizePng() reports.
int encodePalettePng(const RgbaPixels& pixels, int quality, std::string& png);

/// quantizePng() from pixels already decoded: returns 1 or 0 with the same meaning.
int quantizePixels(const RgbaPixels& pixels, const std::string& outputPath, int quality,
                   PictureItem* snapshot);

/// Reduces a PNG to an 8-bit palette with full dithering and writes it as an indexed PNG.
/// Returns 1 when written (the snapshot's compressedSize, if given, is set), 0 when the quality
/// cannot be reached, encoding fails or the output cannot be written, and -1 when the input
/// cannot be read or decoded as PNG. Paths are UTF-8. It prints nothing: a 0 only sends the
/// caller to its fallback, and a failure of the picture is the caller's to report, with its name.
int quantizePng(const std::string& inputPath, const std::string& outputPath, int quality,
                PictureItem* snapshot);
