/*
 * Produces each output by reading its input from disk again, so no pixels are held between calls.
 * quantize() and bytes() use m_path, while encode() takes its pixels from m_sourcePath when that
 * is set. convert() is encode() with standard exceptions turned into an empty result.
 */
#include "engine/working_copy.h"

#include "engine/image_ops.h"
#include "engine/palette_png.h"
#include "engine/picture_io.h"
#include "engine/png_colour_space.h"

#include <Magick++.h>

// A file that cannot be read or decoded gives -1 before png is touched; after that the encoder's
// own result is passed on.
int WorkingCopyFile::quantize(int quality, std::string& png)
{
    RgbaPixels pixels;
    std::string file;
    try {
        file = readRegularFile(m_path);
    } catch (const std::exception&) {
        return -1;
    }
    if (!decodePngPixels(file, pixels)) {
        return -1;
    }
    return encodePalettePng(pixels, quality, png);
}

std::string WorkingCopyFile::encode(const std::string& format, int quality)
{
    Magick::Image image;
    if (m_sourcePath.empty()) {
        readPictureFile(image, m_path);
        return encodeImageBytes(image, format, quality, m_path);
    }
    // The pixels makeWorkingCopy() starts from: a PNG stating its colours is brought to sRGB, as
    // JPEG viewers take the samples.
    const std::string bytes = readRegularFile(m_sourcePath);
    decodePicture(image, bytes, m_sourcePath);
    convertPngColoursToSrgb(image, bytes);
    return encodeImageBytes(jpegWorkingPixels(image), format, quality, m_path);
}

std::optional<std::string> WorkingCopyFile::convert(const std::string& format, int quality)
{
    try {
        return encode(format, quality);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string WorkingCopyFile::bytes()
{
    return readRegularFile(m_path);
}
