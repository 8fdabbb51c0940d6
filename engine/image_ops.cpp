#include "engine/image_ops.h"

#include "core/text_utils.h"
#include "engine/jpeg_encoder.h"
#include "engine/magick_policy.h"
#include "engine/photo_metadata.h"
#include "engine/picture_io.h"
#include "engine/png_colour_space.h"
#include "engine/upright.h"

#include <Magick++.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace {

// The encoder follows the output name's extension whenever it names a writable format, and the
// given format only otherwise. (Magick++ 6 would let an explicitly set format win over the name.)
std::string outputFormat(const std::string& outputPath, const std::string& format)
{
    const std::string extension = extensionOf(outputPath);
    if (!extension.empty()) {
        try {
            if (Magick::CoderInfo(extension).isWritable()) {
                return extension;
            }
        } catch (const Magick::Exception&) {
            // Not a format name: the given format applies.
        }
    }
    return format;
}

// The format keeps the letter case it was set with ("jpg" from an output name).
bool isJpeg(std::string format)
{
    std::transform(format.begin(), format.end(), format.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return format == "JPEG" || format == "JPG" || format == "JPE";
}

// Below this JPEG quality colour is stored at half resolution each way (4:2:0), as plain encoders
// do: the eye misses it there, and at this quality the bytes are better spent on brightness. At
// and above it, the picture keeps the sampling it came with.
constexpr std::size_t fullChromaQuality = 90;

// JPEG has no transparency: transparent areas become white, as on a page, instead of whatever
// colour values hide under them (black, mostly). The library also turns optimised Huffman tables
// off when its memory looks short; set here, the bytes never depend on what else is running.
// Without an explicit sampling the library would keep that of the picture read, which for a
// working copy written at its default quality is full-resolution colour.
void prepareJpegEncode(Magick::Image& image)
{
    if (image.matte()) {
        image.backgroundColor(Magick::Color("white"));
        image.alphaChannel(MagickCore::RemoveAlphaChannel);
    }
    image.defineValue("jpeg", "optimize-coding", "true");
    const std::size_t quality = image.quality();
    if (quality > 0 && quality < fullChromaQuality &&
        image.colorSpace() != Magick::CMYKColorspace) {
        image.attribute("jpeg:sampling-factor", "2x2,1x1,1x1");
    }
}

// The density the JFIF header states: the picture's own when it has one.
JpegDensity jfifDensity(const Magick::Image& image)
{
    JpegDensity density;
    const double x = image.xResolution();
    const double y = image.yResolution();
    if (x >= 1.0 && y >= 1.0 && x <= 65535.0 && y <= 65535.0) {
        const Magick::ResolutionType units = image.resolutionUnits();
        density.unit = units == Magick::PixelsPerInchResolution         ? 1
                       : units == Magick::PixelsPerCentimeterResolution ? 2
                                                                        : 0;
        density.x = static_cast<std::uint16_t>(x);
        density.y = static_cast<std::uint16_t>(y);
    }
    return density;
}

// JPEG bytes from our own encoder. CMYK pictures keep the library's encoder, which writes them
// with the inverted samples and Adobe marker viewers expect.
std::string encodeOwnJpeg(const Magick::Image& picture, int quality)
{
    Magick::Image image(picture);
    image.quiet(picture.quiet());
    if (image.matte()) {
        image.backgroundColor(Magick::Color("white"));
        image.alphaChannel(MagickCore::RemoveAlphaChannel);
    }
    if (image.colorSpace() != Magick::sRGBColorspace &&
        image.colorSpace() != Magick::GRAYColorspace) {
        image.colorSpace(Magick::sRGBColorspace);
    }
    const std::size_t width = image.columns();
    const std::size_t height = image.rows();
    const std::size_t pixelCount = width * height;
    // Left uninitialised: the library writes every sample.
    const auto rgb = std::make_unique_for_overwrite<std::uint8_t[]>(pixelCount * 3);
    image.write(0, 0, width, height, "RGB", Magick::CharPixel, rgb.get());
    // A picture whose every pixel is grey is written with one component, as the library did.
    bool grey = true;
    for (std::size_t i = 0; i < pixelCount * 3 && grey; i += 3) {
        grey = rgb[i] == rgb[i + 1] && rgb[i] == rgb[i + 2];
    }
    if (grey) {
        for (std::size_t i = 0; i < pixelCount; ++i) {
            rgb[i] = rgb[3 * i];
        }
    }
    JpegSamples samples;
    samples.samples = rgb.get();
    samples.width = static_cast<unsigned>(width);
    samples.height = static_cast<unsigned>(height);
    samples.channels = grey ? 1 : 3;
    return encodeJpegSamples(samples, quality, jfifDensity(picture));
}

// The gamma of sRGB as PNG's gAMA chunk states it (1 / 2.2).
constexpr double displayGamma = 1.0 / 2.2;

// A picture whose file states another gamma (a grey PNG's gAMA chunk, 1.8 for example) has its
// samples brought to the display gamma, since a JPEG cannot state one and viewers take its samples
// as sRGB: the picture then looks the same as the source did in a viewer that honours the chunk.
// RGB PNGs were brought to sRGB as a whole when read (convertPngColoursToSrgb()).
void bringToDisplayGamma(Magick::Image& image)
{
    // A picture in linear light (gamma 1) is read as linear RGB, which the library converts to
    // sRGB on its own.
    const Magick::ColorspaceType space = image.colorSpace();
    if (space != Magick::sRGBColorspace && space != Magick::GRAYColorspace) {
        return;
    }
    const double gamma = image.gamma();
    if (gamma > 0 && std::abs(gamma / displayGamma - 1.0) > 0.01) {
        image.gamma(gamma / displayGamma);
    }
}

void encode(const std::string& inputPath, const std::string& outputPath, const std::string& format,
            int quality, PictureItem* snapshot)
{
    Magick::Image image;
    readPictureFile(image, inputPath);
    encodeImage(image, outputPath, format, quality, snapshot);
}

} // namespace

std::string writtenFormat(const std::string& outputName, const std::string& format)
{
    return outputFormat(outputName, format);
}

std::string encodeImageBytes(const Magick::Image& picture, const std::string& format, int quality,
                             const std::string& name)
{
    if (isJpeg(format) && picture.colorSpace() != Magick::CMYKColorspace) {
        return encodeOwnJpeg(picture, quality);
    }
    // A copy shares the pixels; the settings below must not change the caller's picture.
    Magick::Image image(picture);
    image.magick(format);
    // The copy made on the first change does not keep the quiet setting, and a warning of the read
    // would come back at the write.
    image.quiet(picture.quiet());
    image.quality(static_cast<std::size_t>(quality));
    // Every published file gets the photo's information from its source afterwards; carrying
    // the library's copy through each pass would only cost time (some editors leave megabytes).
    image.strip();
    if (isJpeg(image.magick())) {
        prepareJpegEncode(image);
    }
    return encodePicture(image, name);
}

void encodeImage(const Magick::Image& picture, const std::string& outputPath,
                 const std::string& format, int quality, PictureItem* snapshot)
{
    const std::string bytes =
        encodeImageBytes(picture, outputFormat(outputPath, format), quality, outputPath);
    writeFileBytes(outputPath, bytes);
    if (snapshot != nullptr) {
        snapshot->compressedSize = static_cast<std::uint32_t>(bytes.size());
    }
}

Magick::Image jpegWorkingPixels(const Magick::Image& source)
{
    Magick::Image image(source);
    image.quiet(source.quiet());
    bringToDisplayGamma(image);
    return image;
}

std::string workingCopyBytes(const Magick::Image& source, bool asPng, const std::string& name)
{
    Magick::Image image = asPng ? source : jpegWorkingPixels(source);
    image.magick(asPng ? "png" : "jpg");
    image.quiet(source.quiet());
    image.strip();
    if (!asPng) {
        prepareJpegEncode(image);
        // A JPEG working copy is decoded again, and published only in the rare case that nothing
        // made is smaller: the second pass over its coefficients that optimal Huffman tables
        // take would buy it nothing.
        image.defineValue("jpeg", "optimize-coding", "false");
    }
    return encodePicture(image, name);
}

void initImageLibrary()
{
    initPhotoMetadata();
    selectImagePolicy();
    Magick::InitializeMagick(nullptr);
    applyImageResourceLimits();
    Magick::ResourceLimits::thread(1);
}

std::uint64_t imageMemoryLimit()
{
    return Magick::ResourceLimits::memory() + Magick::ResourceLimits::map();
}

void makeWorkingCopy(const std::string& sourcePath, const std::string& destinationPath, bool asPng)
{
    Magick::Image image;
    const std::string bytes = readRegularFile(sourcePath);
    decodePicture(image, bytes, sourcePath);
    if (!asPng) {
        convertPngColoursToSrgb(image, bytes);
    }
    writeFileBytes(destinationPath, workingCopyBytes(image, asPng, destinationPath));
}

void encodeJpeg(const std::string& inputPath, const std::string& outputPath, int quality,
                PictureItem* snapshot)
{
    encode(inputPath, outputPath, "jpg", quality, snapshot);
}

void encodePng(const std::string& inputPath, const std::string& outputPath, int quality,
               PictureItem* snapshot)
{
    encode(inputPath, outputPath, "png", quality, snapshot);
}

bool convertImage(const std::string& inputPath, const std::string& outputPath,
                  const std::string& format, int quality)
{
    try {
        encode(inputPath, outputPath, format, quality, nullptr);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string writePreview(Magick::Image& image, const std::string& previewPath)
{
    fitUpright(image);
    std::string path = previewPath;
    // A picture with see-through parts keeps them, so it can be shown over a checkerboard: a
    // JPEG would show whatever colour hides under them (black, mostly).
    if (image.matte() && !image.isOpaque()) {
        path = previewPath.substr(0, previewPath.rfind('.')) + ".png";
        image.magick("png");
        // Written once and read a few times: fast compression is enough for a scratch file.
        image.defineValue("png", "compression-level", "1");
    } else {
        image.magick("jpg");
    }
    writePictureFile(image, path);
    return path;
}

PictureDetails readPictureDetails(const std::string& sourcePath, const std::string& previewPath)
{
    PictureDetails details;
    try {
        Magick::Image image;
        readPictureForPreview(image, sourcePath);
        // The size the picture shows at: a photo stored turned shows with its sides swapped.
        const bool swapped = swapsSides(orientationOf(image));
        details.width =
            static_cast<std::uint32_t>(swapped ? image.baseRows() : image.baseColumns());
        details.height =
            static_cast<std::uint32_t>(swapped ? image.baseColumns() : image.baseRows());
        // The file's own size: the library's figure is 0 for formats whose reader makes a new
        // image (HEIC).
        details.fileSize = fileSize(sourcePath);
        details.read = true;
        if (previewPath.empty()) {
            return details;
        }
        details.previewPath = writePreview(image, previewPath);
        details.previewWritten = true;
    } catch (const std::exception& error) {
        details.error = error.what();
        details.failure = failureKindOf(error);
        details.width = 0;
        details.height = 0;
    }
    return details;
}
