#include "engine/library_output.h"

#include "core/text_utils.h"
#include "engine/compression_mark.h"
#include "engine/heif_codec.h"
#include "engine/output_format.h"
#include "engine/photo_metadata.h"
#include "engine/picture_io.h"
#include "engine/source_copy.h"
#include "engine/webp_container.h"

#include <Magick++.h>

#include <optional>

namespace {

const std::string exifHeader("Exif\0\0", 6);

void setProfile(Magick::Image& image, const std::string& name, const std::string& data)
{
    if (!data.empty()) {
        image.profile(name, Magick::Blob(data.data(), data.size()));
    }
}

// The picture in a format the image library writes itself, with what of the metadata and the
// mark the format holds.
std::string encodeLibraryFormat(const Magick::Image& picture, const std::string& format,
                                const std::string& exif, const PhotoMetadata& metadata,
                                const CompressionSettings& settings, const std::string& name)
{
    Magick::Image image(picture);
    image.magick(format);
    image.quiet(picture.quiet());
    image.quality(static_cast<std::size_t>(settings.encodeQuality));
    image.strip();
    try {
        setProfile(image, "ICC", metadata.icc);
    } catch (const Magick::Exception&) {
        // The library refuses a profile of another colour space than the pixels' (a CMYK or grey
        // profile on RGB pixels): it describes no output, which goes without it.
    }
    setProfile(image, "EXIF", exif.empty() ? std::string() : exifHeader + exif);
    if (format == "webp") {
        setProfile(image, "XMP", markedXmp(metadata.xmp, settings.level));
        return withWebpMetadataFlags(encodePicture(image, name));
    }
    // GIF writes the comment as a comment extension, TIFF as its ImageDescription; BMP drops it.
    if (format != "bmp") {
        image.comment(compressionMark(settings.level));
    }
    return encodePicture(image, name);
}

} // namespace

std::string makeLibraryOutputBytes(const PictureItem& item, const std::string& sourceBytes,
                                   const Magick::Image& picture, bool resized,
                                   const CompressionSettings& settings)
{
    const std::string format = asciiLower(extensionOf(item.outputName));
    const PhotoMetadata metadata = readPhotoMetadata(sourceBytes, settings.output.stripMetadata);
    // The pixels are upright: an EXIF still saying they are turned would turn them again.
    const std::string exif = metadata.turned ? std::string() : metadata.exif;
    std::string made;
    if (format == "avif" || format == "heic") {
        // The image library's HEIF writer here keeps neither metadata nor transparency.
        made = encodeHeif(picture, format == "avif", settings.encodeQuality,
                          HeifMetadata{.exif = exif,
                                       .icc = metadata.icc,
                                       .xmp = markedXmp(metadata.xmp, settings.level)},
                          item.outputName);
    } else {
        made = encodeLibraryFormat(picture, format, exif, metadata, settings, item.outputName);
    }
    if (made.size() >= sourceBytes.size() && !resized && !metadata.turned &&
        holdsFormatOf(sourceBytes, format)) {
        // Stripping applies to a published copy of the source as to anything made; where the
        // source's information cannot be taken out without encoding again, the made file goes.
        if (std::optional<std::string> own =
                publishableSource(sourceBytes, settings.output.stripMetadata)) {
            return std::move(*own);
        }
    }
    return made;
}
