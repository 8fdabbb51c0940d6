#include "engine/library_output.h"

#include "core/text_utils.h"
#include "engine/compression_mark.h"
#include "engine/output_format.h"
#include "engine/photo_metadata.h"
#include "engine/picture_io.h"

#include <Magick++.h>

namespace {

const std::string exifHeader("Exif\0\0", 6);

void setProfile(Magick::Image& image, const std::string& name, const std::string& data)
{
    if (!data.empty()) {
        image.profile(name, Magick::Blob(data.data(), data.size()));
    }
}

} // namespace

std::string makeLibraryOutputBytes(const PictureItem& item, const std::string& sourceBytes,
                                   const Magick::Image& picture, bool resized,
                                   const CompressionSettings& settings)
{
    const std::string format = asciiLower(extensionOf(item.outputName));
    const PhotoMetadata metadata = readPhotoMetadata(sourceBytes, settings.output.stripMetadata);
    Magick::Image image(picture);
    image.magick(format);
    image.quiet(picture.quiet());
    image.quality(static_cast<std::size_t>(settings.encodeQuality));
    image.strip();
    // The library's HEIF writer here drops the alpha channel, which leaves transparent areas
    // black: they are laid on white instead, as in a JPEG.
    if ((format == "avif" || format == "heic") && image.matte()) {
        image.backgroundColor(Magick::Color("white"));
        image.alphaChannel(MagickCore::RemoveAlphaChannel);
    }
    setProfile(image, "ICC", metadata.icc);
    // The pixels are upright: an EXIF still saying they are turned would turn them again.
    if (!metadata.turned) {
        setProfile(image, "EXIF",
                   metadata.exif.empty() ? std::string() : exifHeader + metadata.exif);
    }
    if (format == "webp") {
        setProfile(image, "XMP", markedXmp(metadata.xmp, settings.level));
    }
    std::string made = encodePicture(image, item.outputName);
    if (made.size() >= sourceBytes.size() && !resized && !metadata.turned &&
        holdsFormatOf(sourceBytes, format)) {
        return sourceBytes;
    }
    return made;
}
