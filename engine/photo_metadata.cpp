#include "engine/photo_metadata.h"

#include "engine/heif_codec.h"
#include "engine/jpeg_segments.h"
#include "engine/png_chunks.h"

#include <exiv2/exiv2.hpp>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

// No single block carried over may pass 64 KB; a JPEG segment holds at most 65,533 bytes after
// its length, less its signature.
constexpr std::size_t maxBlockBytes = 65533;
const std::string exifSignature("Exif\0\0", 6);
const std::string xmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
const std::string iccSignature("ICC_PROFILE\0", 12);
const std::string photoshopSignature("Photoshop 3.0\0", 14);
constexpr std::size_t iccChunkBytes = maxBlockBytes - 12 - 2;
constexpr std::size_t maxIccChunks = 255;

// Tags of the main directory that describe how a TIFF stores its pixels, or that hold other
// blocks (XMP, IPTC, editor resources, the colour profile), rather than facts about the photo.
constexpr std::array<std::uint16_t, 29> structureTags{
    0x00FE, 0x00FF, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0107, 0x0108, 0x0109,
    0x010A, 0x0111, 0x0115, 0x0116, 0x0117, 0x0118, 0x0119, 0x011C, 0x013D, 0x0140,
    0x0142, 0x0143, 0x0144, 0x0145, 0x014A, 0x0152, 0x0153, 0x02BC, 0x83BB};
constexpr std::array<std::uint16_t, 5> blockTags{0x8649, 0x8773, 0x935C, 0x0201, 0x0202};

bool dropsExifDatum(const Exiv2::Exifdatum& datum, bool withMakerNote)
{
    const std::string group = datum.groupName();
    if (group == "Image") {
        const std::uint16_t tag = datum.tag();
        return std::find(structureTags.begin(), structureTags.end(), tag) != structureTags.end() ||
               std::find(blockTags.begin(), blockTags.end(), tag) != blockTags.end();
    }
    if (group == "Photo") {
        return !withMakerNote && datum.tag() == 0x927C;
    }
    if (group == "GPSInfo" || group == "Iop") {
        return false;
    }
    if (group == "MakerNote" || Exiv2::ExifTags::isMakerGroup(group)) {
        return !withMakerNote;
    }
    // The thumbnail's directory, further images and whatever else a TIFF holds.
    return true;
}

std::string encodeExif(const Exiv2::ExifData& source, Exiv2::ByteOrder order, bool withMakerNote)
{
    Exiv2::ExifData data;
    for (const Exiv2::Exifdatum& datum : source) {
        if (!dropsExifDatum(datum, withMakerNote)) {
            data.add(datum);
        }
    }
    if (data.empty()) {
        return {};
    }
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order, data);
    return std::string(blob.begin(), blob.end());
}

// The EXIF without thumbnail and structure; a maker note that makes it too big goes first, and
// an EXIF still too big goes whole.
std::string keptExif(const Exiv2::ExifData& data, Exiv2::ByteOrder order)
{
    std::string exif = encodeExif(data, order, true);
    if (exif.size() + exifSignature.size() > maxBlockBytes) {
        exif = encodeExif(data, order, false);
    }
    return exif.size() + exifSignature.size() > maxBlockBytes ? std::string() : exif;
}

bool isTurned(const Exiv2::ExifData& data)
{
    const auto it = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (it == data.end() || it->count() == 0) {
        return false;
    }
    const long orientation = it->toLong();
    return orientation >= 2 && orientation <= 8;
}

std::string asString(const Exiv2::DataBuf& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.pData_),
                       static_cast<std::size_t>(buffer.size_));
}

// A PNG's EXIF is its eXIf chunk, read as the other formats' EXIF is.
// The data size of a PNG colour chunk kept with the picture (gAMA, cHRM, sRGB); 0 for other
// types.
std::size_t colourChunkSize(const std::string& type)
{
    if (type == "gAMA")
        return 4;
    if (type == "cHRM")
        return 32;
    if (type == "sRGB")
        return 1;
    return 0;
}

void readPngOwnChunks(const std::string& bytes, PhotoMetadata& metadata, bool strip)
{
    const std::vector<PngChunk> chunks = readPngChunks(bytes, [](const std::string& type) {
        return type == "iCCP" || type == "eXIf" || colourChunkSize(type) != 0;
    });
    for (const PngChunk& chunk : chunks) {
        if (chunk.type == "iCCP") {
            metadata.pngIccp = chunk.data;
            continue;
        }
        if (const std::size_t size = colourChunkSize(chunk.type); size != 0) {
            if (chunk.data.size() == size) {
                metadata.pngColour.push_back(chunk);
            }
            continue;
        }
        Exiv2::ExifData data;
        const Exiv2::ByteOrder order =
            Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(chunk.data.data()),
                                      static_cast<std::uint32_t>(chunk.data.size()));
        metadata.turned = isTurned(data);
        if (!strip) {
            metadata.exif = keptExif(data, order);
        }
    }
}

// A HEIC or AVIF file's EXIF and XMP are items of its own, which the decoder does not read. Its
// pixels come out of the decoder upright already, by the container's own rotation and mirroring,
// so an orientation tag still saying they are turned is set upright, never applied a second time.
void readHeifOwnMetadata(const std::string& bytes, PhotoMetadata& metadata)
{
    const HeifMetadata heif = readHeifMetadata(bytes);
    if (!heif.exif.empty()) {
        Exiv2::ExifData data;
        const Exiv2::ByteOrder order =
            Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(heif.exif.data()),
                                      static_cast<std::uint32_t>(heif.exif.size()));
        const auto orientation = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (orientation != data.end()) {
            orientation->setValue("1");
        }
        metadata.exif =
            keptExif(data, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order);
    }
    if (heif.xmp.size() + xmpSignature.size() <= maxBlockBytes) {
        metadata.xmp = heif.xmp;
    }
}

void readWithExiv2(const std::string& bytes, PhotoMetadata& metadata, bool strip, bool png)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte*>(bytes.data()), static_cast<long>(bytes.size()));
    if (image.get() == nullptr) {
        return;
    }
    // A HEIC or AVIF container is read as a QuickTime video, whose XMP the library makes up from
    // the container (a file name "MemIo", a video MIME type, an aspect ratio): nothing of it is
    // the photo's own.
    if (image->mimeType().rfind("video/", 0) == 0) {
        if (!strip) {
            readHeifOwnMetadata(bytes, metadata);
        }
        return;
    }
    image->readMetadata();
    if (image->iccProfileDefined()) {
        metadata.icc = asString(*image->iccProfile());
    }
    if (png) {
        return;
    }
    metadata.turned = isTurned(image->exifData());
    if (strip) {
        return;
    }
    metadata.exif = keptExif(image->exifData(), image->byteOrder() == Exiv2::invalidByteOrder
                                                    ? Exiv2::littleEndian
                                                    : image->byteOrder());
    if (!image->iptcData().empty()) {
        const std::string irb =
            asString(Exiv2::Photoshop::setIptcIrb(nullptr, 0, image->iptcData()));
        if (irb.size() + photoshopSignature.size() <= maxBlockBytes) {
            metadata.iptcIrb = irb;
        }
    }
    if (image->xmpPacket().size() + xmpSignature.size() <= maxBlockBytes) {
        metadata.xmp = image->xmpPacket();
    }
}

std::vector<std::string> jpegSegments(const PhotoMetadata& metadata)
{
    std::vector<std::string> segments;
    if (!metadata.mark.empty()) {
        segments.push_back(jpegSegment(0xFE, "", metadata.mark));
    }
    if (!metadata.exif.empty()) {
        segments.push_back(jpegSegment(0xE1, exifSignature, metadata.exif));
    }
    if (!metadata.xmp.empty()) {
        segments.push_back(jpegSegment(0xE1, xmpSignature, metadata.xmp));
    }
    const std::size_t iccChunks = (metadata.icc.size() + iccChunkBytes - 1) / iccChunkBytes;
    if (iccChunks <= maxIccChunks) {
        for (std::size_t i = 0; i < iccChunks; ++i) {
            std::string header = iccSignature;
            header.push_back(static_cast<char>(i + 1));
            header.push_back(static_cast<char>(iccChunks));
            segments.push_back(
                jpegSegment(0xE2, header, metadata.icc.substr(i * iccChunkBytes, iccChunkBytes)));
        }
    }
    if (!metadata.iptcIrb.empty()) {
        segments.push_back(jpegSegment(0xED, photoshopSignature, metadata.iptcIrb));
    }
    std::erase_if(segments, [](const std::string& segment) { return segment.empty(); });
    return segments;
}

// iCCP data for a profile that did not come from a PNG: a name, compression method 0 (zlib).
std::string iccpData(const std::string& icc)
{
    uLongf size = compressBound(static_cast<uLong>(icc.size()));
    std::string compressed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
                  reinterpret_cast<const Bytef*>(icc.data()), static_cast<uLong>(icc.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    compressed.resize(size);
    return std::string("ICC Profile\0\0", 13) + compressed;
}

std::vector<PngChunk> pngChunks(const PhotoMetadata& metadata)
{
    std::vector<PngChunk> chunks;
    if (!metadata.mark.empty()) {
        chunks.push_back({"tEXt", std::string("Software\0", 9) + metadata.mark});
    }
    chunks.insert(chunks.end(), metadata.pngColour.begin(), metadata.pngColour.end());
    const std::string iccp = !metadata.pngIccp.empty() ? metadata.pngIccp
                             : metadata.icc.empty()    ? std::string()
                                                       : iccpData(metadata.icc);
    if (!iccp.empty()) {
        chunks.push_back({"iCCP", iccp});
    }
    if (!metadata.exif.empty()) {
        chunks.push_back({"eXIf", metadata.exif});
    }
    return chunks;
}

} // namespace

int exifOrientation(const std::string& exif)
{
    try {
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(exif.data()),
                                  static_cast<std::uint32_t>(exif.size()));
        const auto it = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it == data.end() || it->count() == 0) {
            return 0;
        }
        const long orientation = it->toLong();
        return orientation >= 1 && orientation <= 8 ? static_cast<int>(orientation) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void initPhotoMetadata()
{
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
}

PhotoMetadata readPhotoMetadata(const std::string& sourceBytes, bool strip)
{
    PhotoMetadata metadata;
    const bool png = isPngData(sourceBytes);
    try {
        if (png) {
            readPngOwnChunks(sourceBytes, metadata, strip);
        }
        readWithExiv2(sourceBytes, metadata, strip, png);
    } catch (const std::exception&) {
        // Unreadable metadata is metadata not kept; the picture itself still gets its output.
    }
    return metadata;
}

std::string applyMetadataRule(const std::string& fileBytes, const PhotoMetadata& metadata)
{
    if (isJpegData(fileBytes)) {
        return replaceJpegMetadata(fileBytes, jpegSegments(metadata));
    }
    if (isPngData(fileBytes)) {
        return replacePngMetadata(fileBytes, pngChunks(metadata));
    }
    return fileBytes;
}
