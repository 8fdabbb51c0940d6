/*
 * Runs whole compressions on generated pictures and checks what comes out: metadata, orientation,
 * file date and chroma sampling. A typical test writes a source with known blocks, builds a
 * PictureItem, fills in its size and loaded flag by hand, and calls compressPicture with an
 * existing output folder. It then reads the published file back with Exiv2, Magick or the PNG
 * chunk reader. Where the estimate is tested too, estimateItem gets equal settings and has to
 * produce the same bytes as the batch run.
 */
#include "engine/compression_mark.h"
#include "engine/photo_metadata.h"

#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/compressor.h"
#include "engine/heif_codec.h"
#include "engine/image_ops.h"
#include "engine/jpeg_quant_tables.h"
#include "engine/jpeg_trellis.h"
#include "engine/output_format.h"
#include "engine/picture_step.h"
#include "engine/png_chunks.h"
#include "tests/support/fixtures.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The length is passed because the signature ends with a NUL that belongs to it. Built from the
// plain literal, the string would stop one byte short, at 34.
const std::string extendedXmpSignature("http://ns.adobe.com/xmp/extension/\0", 35);
const std::string dateTaken = "2024:05:06 07:08:09";
// Noisy enough that quality 66 takes far more bytes than quality 25, more than the editor data.
constexpr std::size_t photoWidth = 1200;
// The picture is twice as wide as high, so a quarter turn shows in its column count: 600 in place
// of 1200.
constexpr std::size_t photoHeight = 600;
// The halves are tinted lightly, so the noise keeps its bytes.
constexpr Magick::Quantum tintOpacity = 52000;

// An ICC profile over 64 KB: the one block that may be larger, so it spans several segments.
std::string largeIccProfile()
{
    std::string profile(100 * 1024, '\0');
    // The first 128 bytes are the ICC header, filled in below. The body changes from byte to byte,
    // so that pieces joined in the wrong order can be told from the right ones.
    for (std::size_t i = 128; i < profile.size(); ++i) {
        profile[i] = static_cast<char>(i * 7 % 251);
    }
    // The header opens with the profile's size as a big-endian 32-bit number: 102400 is
    // 0x00019000, stored as 00 01 90 00.
    const std::uint32_t size = static_cast<std::uint32_t>(profile.size());
    profile[0] = static_cast<char>(size >> 24);
    profile[1] = static_cast<char>(size >> 16);
    profile[2] = static_cast<char>(size >> 8);
    profile[3] = static_cast<char>(size);
    // Device class, colour space, connection space and the "acsp" signature that marks an ICC
    // profile. What follows the header is no real tag table, so the block serves for comparing
    // bytes, not for converting colours.
    profile.replace(12, 4, "mntr");
    profile.replace(16, 4, "RGB ");
    profile.replace(20, 4, "XYZ ");
    profile.replace(36, 4, "acsp");
    return profile;
}

// DataBuf copies the bytes it is given, so the result may outlive the string, even a temporary
// one.
Exiv2::DataBuf asDataBuf(const std::string& bytes)
{
    return Exiv2::DataBuf(reinterpret_cast<const Exiv2::byte*>(bytes.data()),
                          static_cast<long>(bytes.size()));
}

// Encodes a picture in memory. It is taken by value, so setting the format leaves the caller's
// image as it was.
std::string blobOf(Magick::Image image, const std::string& format)
{
    image.magick(format);
    Magick::Blob blob;
    image.write(&blob);
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}

Exiv2::ExifData photoExif(int orientation)
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Fixture Camera Co";
    exif["Exif.Image.Model"] = "F-1";
    // The cast makes Exiv2 store the value as an unsigned 16-bit number, which is the type of this
    // tag.
    exif["Exif.Image.Orientation"] = static_cast<std::uint16_t>(orientation);
    exif["Exif.Photo.DateTimeOriginal"] = dateTaken;
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    // Degrees, minutes and seconds as fractions; the last one is 29.64 seconds.
    exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 2964/100";
    return exif;
}

// One JPEG segment of the given marker and payload, as it sits in the file.
std::string segment(unsigned char marker, const std::string& payload)
{
    // The length field counts its own two bytes but not the marker: the 4006-byte "EDITOR" payload
    // gives 4008, stored as 0F A8. With 16 bits for the length, a payload can have at most 65533
    // bytes.
    const std::size_t length = payload.size() + 2;
    std::string bytes{static_cast<char>(0xFF), static_cast<char>(marker),
                      static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
    return bytes + payload;
}

// Editor data of about the given size: extended XMP segments, an application segment no reader
// knows, and a comment.
std::string editorSegments(std::size_t bytes)
{
    std::string segments;
    // Pieces of 60000 bytes stay below the segment limit even with the signature in front. A
    // request for 1 MiB makes 17 full pieces and one of 28576 bytes; a request for 0 makes none,
    // and just the two segments below are returned.
    for (std::size_t done = 0; done < bytes; done += 60000) {
        segments += segment(0xE1, extendedXmpSignature +
                                      std::string(std::min<std::size_t>(60000, bytes - done), 'x'));
    }
    segments += segment(0xEB, "EDITOR" + std::string(4000, 'e'));
    segments += segment(0xFE, "Created with an editor");
    return segments;
}

/// How the fixture's pixels are stored, which decides what the not-smaller rule publishes.
enum class Storage
{
    Detailed,    ///< quality 92: the level-5 output is far smaller
    CoarseLoose, ///< quality 25, standard Huffman tables: its working copy is smaller
    CoarseTight, ///< quality 25, progressive: smaller than any baseline copy, so its own bytes go
                 ///< out
};

// Which candidate became the output: the newly compressed picture, the working copy, or the
// source's own picture data.
enum class Published
{
    Compressed,
    WorkingCopy,
    Source
};

// A source to build and the outcome expected for it. The level-5 compression and the not-smaller
// rule together decide which candidate goes out, so storage and editorBytes have to fit the two
// Published values.
struct Photo
{
    const char* name;
    Storage storage;
    // The EXIF value: 1 is upright, and 6 needs a quarter turn clockwise to be shown upright.
    int orientation;
    std::size_t editorBytes;
    Published withMetadata; ///< what is published with the option off
    Published stripped;     ///< and with it on
};

void PrintTo(const Photo& photo, std::ostream* out)
{
    *out << photo.name;
}

// A noisy photo 2:1 wide whose left half is tinted red and right half blue, carrying EXIF (with
// a thumbnail), ICC, IPTC, XMP and editor data.
std::string makePhoto(const Photo& photo, const std::string& folder)
{
    const std::string noisePath = folder + "noise.png";
    fixtures::writeNoise(noisePath, photoWidth, photoHeight);
    Magick::Image image = fixtures::readImage(noisePath);
    // The noise was needed as a starting picture alone; after this the photo is the one file the
    // function leaves in the folder.
    fs::remove(noisePath);
    // The halves meet without overlap: red covers columns 0 to 599, blue 600 to 1199.
    const double half = photoWidth / 2.0;
    image.draw({Magick::DrawableFillColor(Magick::Color(65535, 0, 0, tintOpacity)),
                Magick::DrawableRectangle(0, 0, half - 1, photoHeight - 1)});
    image.draw({Magick::DrawableFillColor(Magick::Color(0, 0, 65535, tintOpacity)),
                Magick::DrawableRectangle(half, 0, photoWidth - 1, photoHeight - 1)});
    image.quality(photo.storage == Storage::Detailed ? 92 : 25);
    // Without optimised coding the encoder uses the standard Huffman tables, which leaves room for
    // a copy with fitted tables to be smaller at the same quality.
    image.defineValue("jpeg", "optimize-coding",
                      photo.storage == Storage::CoarseLoose ? "false" : "true");
    // Set outright, because the image library otherwise chooses the sampling by quality and would
    // store full chroma at 92 but not at 25.
    image.attribute("jpeg:sampling-factor", "2x2,1x1,1x1");
    if (photo.storage == Storage::CoarseTight) {
        // Plane interlace is how the image library is told to write a progressive JPEG.
        image.interlaceType(Magick::PlaneInterlace);
    }
    const std::string pixels = blobOf(image, "jpg");

    Exiv2::Image::AutoPtr edited = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte*>(pixels.data()), static_cast<long>(pixels.size()));
    edited->readMetadata();
    Exiv2::ExifData exif = photoExif(photo.orientation);
    Magick::Image thumbnail(Magick::Geometry(32, 16), Magick::Color("green"));
    const std::string thumbnailBytes = blobOf(thumbnail, "jpg");
    // The thumbnail has to be in the EXIF data before setExifData, which copies that data into the
    // image.
    Exiv2::ExifThumb(exif).setJpegThumbnail(
        reinterpret_cast<const Exiv2::byte*>(thumbnailBytes.data()),
        static_cast<long>(thumbnailBytes.size()));
    edited->setExifData(exif);
    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.Keywords"] = "garden";
    edited->setIptcData(iptc);
    Exiv2::XmpData xmp;
    xmp["Xmp.dc.title"] = "Roses";
    edited->setXmpData(xmp);
    // setIccProfile takes a reference it may change, so the profile needs a named buffer and
    // cannot be passed as a temporary.
    Exiv2::DataBuf icc = asDataBuf(largeIccProfile());
    edited->setIccProfile(icc);
    edited->writeMetadata();
    // The image was opened from memory, so writeMetadata changed the buffer inside this object and
    // not the pixels string. The finished file has to be read back from here, from its beginning.
    Exiv2::BasicIo& io = edited->io();
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf written = io.read(static_cast<long>(io.size()));
    std::string bytes(reinterpret_cast<const char*>(written.pData_),
                      static_cast<std::size_t>(written.size_));

    // Position 2 is right behind the start-of-image marker, so the editor segments come ahead of
    // the blocks Exiv2 wrote. They go in after Exiv2 has finished, so it has no chance to
    // rearrange or drop them.
    bytes.insert(2, editorSegments(photo.editorBytes));
    const std::string path = folder + photo.name;
    fixtures::writeBytes(path, bytes);
    return path;
}

// The application segments and comments of a JPEG, marker and payload, up to its first scan.
std::vector<std::pair<unsigned char, std::string>> jpegSegments(const std::string& bytes)
{
    std::vector<std::pair<unsigned char, std::string>> segments;
    std::size_t i = 2;
    // Walks from segment to segment and stops at a byte that is not a marker or when fewer than
    // the four bytes of marker and length are left.
    while (i + 4 <= bytes.size() && static_cast<unsigned char>(bytes[i]) == 0xFF) {
        const unsigned char marker = static_cast<unsigned char>(bytes[i + 1]);
        // The casts matter where char is signed: a byte of 0x80 or more would otherwise become
        // negative and spoil the length.
        const std::size_t length = (std::size_t(static_cast<unsigned char>(bytes[i + 2])) << 8) |
                                   static_cast<unsigned char>(bytes[i + 3]);
        // Behind the scan header comes coded picture data, which has no lengths to step by.
        if (marker == 0xDA) {
            break;
        }
        if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE) {
            // The length includes its own two bytes, so the payload starts at i + 4 and is length
            // - 2 long. With i = 2 and a length of 4008, the payload has 4006 bytes and the next
            // segment starts at 4012.
            segments.emplace_back(marker, bytes.substr(i + 4, length - 2));
        }
        i += 2 + length;
    }
    return segments;
}

// The caller owns the returned image and has to keep it while using references to its EXIF, IPTC
// or XMP data.
Exiv2::Image::AutoPtr openMetadata(const std::string& path)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    return image;
}

// Gives an empty text for an absent key, so a lost tag shows as a failed comparison instead of a
// read past the end.
std::string exifText(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? std::string() : it->toString();
}

// The mean colour of the 64 x 64 pixels around (x, y), which the noise does not sway.
Magick::ColorRGB meanColour(Magick::Image picture, std::size_t x, std::size_t y)
{
    // The offsets place (x, y) in the middle of the square, so both have to be at least 32 and as
    // far from the other edges.
    picture.crop(
        Magick::Geometry(64, 64, static_cast<ssize_t>(x) - 32, static_cast<ssize_t>(y) - 32));
    // Scaling to a single pixel averages all 4096 pixels of the square.
    picture.scale(Magick::Geometry(1, 1));
    return picture.pixelColor(0, 0);
}

// True when the file's first quantisation table is the luma table of the quality.
bool quantisedAtQuality(const std::string& jpeg, int quality)
{
    const std::size_t at = jpeg.find("\xFF\xDB");
    // Behind the two marker bytes come two length bytes and one for precision and table number, so
    // the 64 entries start at offset 5. A file too short to hold them counts as no match.
    if (at == std::string::npos || at + 5 + 64 > jpeg.size()) {
        return false;
    }
    const JpegQuantTable luma = jpegQuantTables(quality)[0];
    for (int z = 0; z < 64; ++z) {
        // The file stores the entries in zigzag order while the computed table is in row order, so
        // jpegZigzag translates position z into the table's index.
        if (static_cast<unsigned char>(jpeg[at + 5 + z]) != luma[jpegZigzag[z]]) {
            return false;
        }
    }
    return true;
}

// Tells the three outcomes apart by the picture alone, since metadata is rewritten in each case.
// The quantisation table settles Compressed first, as level 5 encodes at quality 66. Pixels equal
// to the source's then mean that its own data went out, and what remains is the working copy.
Published publishedKind(const std::string& output, const std::string& source)
{
    Magick::Image made = fixtures::readImage(output);
    if (quantisedAtQuality(fixtures::readBytes(output), 66)) {
        return Published::Compressed;
    }
    Magick::Image original = fixtures::readImage(source);
    // The widths are compared first because a copy turned upright is 600 columns wide against the
    // source's 1200.
    if (made.columns() == original.columns() && made.compare(original)) {
        return Published::Source;
    }
    return Published::WorkingCopy;
}

// Editor data larger than what re-encoding saves would make the compressed output win every time,
// so the pictures published otherwise carry a few kilobytes of it.
const Photo photos[] = {
    {"detailed-turned.jpg", Storage::Detailed, 6, 1024 * 1024, Published::Compressed,
     Published::Compressed},
    {"coarse-loose-turned.jpg", Storage::CoarseLoose, 6, 4 * 1024, Published::WorkingCopy,
     Published::WorkingCopy},
    // Stripped of its orientation tag, the source's own sideways bytes would show wrong.
    {"coarse-tight-turned.jpg", Storage::CoarseTight, 6, 4 * 1024, Published::Source,
     Published::WorkingCopy},
    {"coarse-tight-upright.jpg", Storage::CoarseTight, 1, 4 * 1024, Published::Source,
     Published::Source},
};

class PhotoMetadataTest : public testing::TestWithParam<std::tuple<Photo, bool>>
{
protected:
    // An item's workPath and previewPath lie in the app folders, so these are set up before any
    // compression.
    void SetUp() override { EnsureAppFolders(); }

    fixtures::TempDir m_dir;
};

// Every published file keeps the photo's date, camera, orientation, location, colour profile,
// IPTC and XMP, and sheds the thumbnail and the editor data; with the strip option only the
// colour profile stays, over pixels turned upright. The estimate is the same file.
TEST_P(PhotoMetadataTest, PublishedFileKeepsWhatTheOptionAllows)
{
    const auto& [photo, strip] = GetParam();
    const std::string path = makePhoto(photo, m_dir.path());
    PictureItem item = buildPictureItem(path);
    // buildPictureItem leaves the size at 0 and isLoaded false, so the test fills in both before
    // compressing.
    item.originalSize = fileSize(path);
    item.isLoaded = true;
    CompressionSettings batchSettings = CompressionSettings::forBatch(5);
    batchSettings.output.stripMetadata = strip;
    const std::string outFolder = m_dir.path() + "out/";
    fs::create_directory(outFolder);

    const PictureStepResult batch = compressPicture(item, outFolder, batchSettings);
    // Asserted because everything below reads the file at outputPath.
    ASSERT_TRUE(batch.ok()) << batch.error;
    EXPECT_EQ(publishedKind(batch.outputPath, path), strip ? photo.stripped : photo.withMetadata)
        << "source " << item.originalSize << " B, published " << batch.finalSize << " B";

    const std::string bytes = fixtures::readBytes(batch.outputPath);
    for (const auto& [marker, payload] : jpegSegments(bytes)) {
        EXPECT_FALSE(payload.starts_with(extendedXmpSignature));
        EXPECT_NE(marker, 0xEB);
        // The source's comments stay behind; the one comment is the program's own mark.
        if (marker == 0xFE) {
            EXPECT_EQ(payload, compressionMark(5));
        }
    }
    Exiv2::Image::AutoPtr published = openMetadata(batch.outputPath);
    ASSERT_TRUE(published->iccProfileDefined());
    // The profile has to return byte for byte, although its 102400 bytes cannot fit in one segment
    // and have to be split and joined again.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(published->iccProfile()->pData_),
                          static_cast<std::size_t>(published->iccProfile()->size_)),
              largeIccProfile());
    const Exiv2::ExifData& exif = published->exifData();
    if (strip) {
        EXPECT_TRUE(exif.empty());
        EXPECT_TRUE(published->iptcData().empty());
        EXPECT_TRUE(published->xmpPacket().empty());
    } else {
        EXPECT_EQ(exifText(exif, "Exif.Photo.DateTimeOriginal"), dateTaken);
        EXPECT_EQ(exifText(exif, "Exif.Image.Orientation"), std::to_string(photo.orientation));
        EXPECT_EQ(exifText(exif, "Exif.Image.Model"), "F-1");
        EXPECT_EQ(exifText(exif, "Exif.GPSInfo.GPSLatitude"), "48/1 51/1 2964/100");
        // An empty copy means that the EXIF data holds no thumbnail, although the source had one.
        EXPECT_EQ(Exiv2::ExifThumbC(exif).copy().size_, 0);
        EXPECT_EQ(
            published->iptcData().findKey(Exiv2::IptcKey("Iptc.Application2.Keywords"))->toString(),
            "garden");
        // The title is stored per language, so Exiv2 puts the default language in front of its
        // text.
        EXPECT_EQ(published->xmpData().findKey(Exiv2::XmpKey("Xmp.dc.title"))->toString(),
                  "lang=\"x-default\" Roses");
    }
    // Turned upright when the orientation tag goes: the red half of the stored picture is on top.
    const Magick::Image picture = fixtures::readImage(batch.outputPath);
    // Just a stripped photo with orientation 6 gets its pixels turned. When the tag stays, viewers
    // do the turning and the stored pixels keep their shape.
    const bool upright = strip && photo.orientation == 6;
    EXPECT_EQ(picture.columns(), upright ? photoHeight : photoWidth);
    // Gives 300, 150 and 1050. As stored, red is sampled at (150, 300) and blue at (1050, 300). A
    // quarter turn clockwise moves the left edge to the top, so the same spots are then at (300,
    // 150) and (300, 1050).
    const std::size_t middle = photoHeight / 2;
    const std::size_t near = photoWidth / 8;
    const std::size_t far = photoWidth - near;
    const Magick::ColorRGB top =
        upright ? meanColour(picture, middle, near) : meanColour(picture, near, middle);
    const Magick::ColorRGB bottom =
        upright ? meanColour(picture, middle, far) : meanColour(picture, far, middle);
    // Red is weighed against blue within one patch, because noise and compression shift the exact
    // colours.
    EXPECT_GT(top.red(), top.blue());
    EXPECT_GT(bottom.blue(), bottom.red());

    CompressionSettings estimateSettings = CompressionSettings::forBatch(5);
    estimateSettings.output.stripMetadata = strip;
    const std::string scratch = m_dir.path() + "estimate.jpg";
    // The estimate has to match in size and, below, byte for byte, so the figure shown before a
    // batch is the one the batch delivers.
    EXPECT_EQ(estimateItem(item, path, scratch, estimateSettings), batch.finalSize);
    EXPECT_TRUE(fixtures::sameBytes(scratch, batch.outputPath));
}

// Combine pairs each of the four photos with both strip settings, which makes eight tests.
INSTANTIATE_TEST_SUITE_P(Photos, PhotoMetadataTest,
                         testing::Combine(testing::ValuesIn(photos), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Photo, bool>>& info) {
                             std::string name = std::get<0>(info.param).name;
                             name = name.substr(0, name.find('.'));
                             // Test names may hold letters, digits and underscores, so
                             // "detailed-turned.jpg" becomes "detailed_turned_stripped" or
                             // "detailed_turned_kept".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name + (std::get<1>(info.param) ? "_stripped" : "_kept");
                         });

// What a file of the format keeps of the photo, as other programs read it.
struct KeptMetadata
{
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    std::string icc;
};

// Reads a WebP with Exiv2 directly. For other files it takes the raw blocks from readHeifMetadata
// and lets Exiv2 decode them, so the tests can look up the same keys whatever the format.
KeptMetadata keptMetadata(const std::string& path)
{
    KeptMetadata kept;
    if (extensionOf(path) == "webp") {
        Exiv2::Image::AutoPtr published = openMetadata(path);
        // Copied, not referenced, because the opened image is gone when the function returns.
        kept.exif = published->exifData();
        kept.xmp = published->xmpData();
        if (published->iccProfileDefined()) {
            kept.icc.assign(reinterpret_cast<const char*>(published->iccProfile()->pData_),
                            static_cast<std::size_t>(published->iccProfile()->size_));
        }
        return kept;
    }
    const HeifMetadata heif = readHeifMetadata(fixtures::readBytes(path));
    Exiv2::ExifParser::decode(kept.exif, reinterpret_cast<const Exiv2::byte*>(heif.exif.data()),
                              static_cast<std::uint32_t>(heif.exif.size()));
    Exiv2::XmpParser::decode(kept.xmp, heif.xmp);
    kept.icc = heif.icc;
    return kept;
}

// The first save has no buffer and just reports the size needed; the second fills a string of that
// size.
std::string srgbProfile()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(srgb, nullptr, &size);
    std::string icc(size, '\0');
    cmsSaveProfileToMem(srgb, icc.data(), &size);
    cmsCloseProfile(srgb);
    return icc;
}

class LibraryFormatMetadataTest : public testing::TestWithParam<OutputFormat>
{
protected:
    void SetUp() override { EnsureAppFolders(); }

    fixtures::TempDir m_dir;
};

// WebP and AVIF outputs keep the photo's EXIF, colour profile and XMP where other programs look
// for them, with the program's mark beside the photo's own XMP.
TEST_P(LibraryFormatMetadataTest, OutputKeepsExifProfileXmpAndMark)
{
    // Asks for no extended XMP, though editorSegments still adds its other two segments. The two
    // Published values merely fill the struct, as this test does not look at them.
    const Photo photo{"upright.jpg",         Storage::Detailed,    1, 0,
                      Published::Compressed, Published::Compressed};
    const std::string path = makePhoto(photo, m_dir.path());
    // The image library takes a WebP's profile only when it can read it.
    const std::string icc = srgbProfile();
    // Replaces the made-up profile in the file on disk. This has to come before the item is built
    // and its size taken, because the file's length changes.
    Exiv2::Image::AutoPtr source = openMetadata(path);
    Exiv2::DataBuf profile = asDataBuf(icc);
    source->setIccProfile(profile);
    source->writeMetadata();
    PictureItem item = buildPictureItem(path);
    item.originalSize = fileSize(path);
    item.isLoaded = true;
    CompressionSettings settings = CompressionSettings::forBatch(5);
    settings.output.format = GetParam();
    const std::string outFolder = m_dir.path() + "out/";
    fs::create_directory(outFolder);

    const PictureStepResult batch = compressPicture(item, outFolder, settings);
    ASSERT_TRUE(batch.ok()) << batch.error;
    EXPECT_TRUE(fileCarriesCompressionMark(batch.outputPath));
    const KeptMetadata kept = keptMetadata(batch.outputPath);
    EXPECT_EQ(exifText(kept.exif, "Exif.Image.Model"), "F-1");
    EXPECT_EQ(exifText(kept.exif, "Exif.Photo.DateTimeOriginal"), dateTaken);
    EXPECT_EQ(kept.icc, icc);
    const auto title = kept.xmp.findKey(Exiv2::XmpKey("Xmp.dc.title"));
    // Asserted because the next line reads through the iterator.
    ASSERT_NE(title, kept.xmp.end());
    EXPECT_EQ(title->toString(), "lang=\"x-default\" Roses");
}

INSTANTIATE_TEST_SUITE_P(Formats, LibraryFormatMetadataTest,
                         testing::Values(OutputFormat::Webp, OutputFormat::Avif),
                         [](const testing::TestParamInfo<OutputFormat>& info) {
                             return info.param == OutputFormat::Webp ? "webp" : "avif";
                         });

} // namespace

namespace {

std::string pngWithChunks(const std::string& folder, const std::vector<PngChunk>& chunks)
{
    const std::string path = folder + "drawing.png";
    fixtures::writePosterized(path, 120, 90);
    // The file is read completely before it is written again under the same path.
    fixtures::writeBytes(path, replacePngMetadata(fixtures::readBytes(path), chunks));
    return path;
}

// The EXIF data as a bare block that starts with its TIFF header, which is the form a PNG eXIf
// chunk holds.
std::string exifBlock(int orientation)
{
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, photoExif(orientation));
    return std::string(blob.begin(), blob.end());
}

// The filter accepts every type, so the result shows the file's full chunk order, picture data
// included.
std::vector<std::string> chunkTypes(const std::string& path)
{
    std::vector<std::string> types;
    for (const PngChunk& chunk :
         readPngChunks(fixtures::readBytes(path), [](const std::string&) { return true; })) {
        types.push_back(chunk.type);
    }
    return types;
}

class PngMetadataTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override { EnsureAppFolders(); }

    fixtures::TempDir m_dir;
};

// A PNG output carries the source's colour profile and EXIF chunks and nothing else of its
// metadata: no text of its own, no editor chunk; stripped, only the colour profile. Its one text
// chunk is the program's mark.
TEST_P(PngMetadataTest, PngOutputKeepsOnlyProfileAndExif)
{
    const bool strip = GetParam();
    // The chunk holds a name, a NUL, a zero byte for the compression method and then the data. The
    // length 9 keeps both zero bytes. The 300 letters are no valid zlib stream, so the comparison
    // below holds just when the chunk is carried over as it is, without being unpacked.
    const std::string iccp = std::string("Fixture\0\0", 9) + std::string(300, 'p');
    const std::string path =
        pngWithChunks(m_dir.path(), {{"iCCP", iccp},
                                     {"eXIf", exifBlock(1)},
                                     {"tEXt", std::string("Comment\0drawn", 13)},
                                     {"prVt", std::string(1024 * 1024, 'e')}});
    PictureItem item = buildPictureItem(path);
    item.originalSize = fileSize(path);
    item.isLoaded = true;
    CompressionSettings settings = CompressionSettings::forBatch(5);
    settings.output.stripMetadata = strip;
    const std::string outFolder = m_dir.path() + "out/";
    fs::create_directory(outFolder);

    const PictureStepResult batch = compressPicture(item, outFolder, settings);
    ASSERT_TRUE(batch.ok()) << batch.error;
    EXPECT_EQ(fixtures::pngColourType(batch.outputPath), 3);
    // The whole list is compared, so an extra chunk fails the test as surely as a missing one. The
    // profile has to stand before PLTE, as the PNG standard demands.
    const std::vector<std::string> expected =
        strip ? std::vector<std::string>{"IHDR", "tEXt", "iCCP", "PLTE", "IDAT", "IEND"}
              : std::vector<std::string>{"IHDR", "tEXt", "iCCP", "eXIf", "PLTE", "IDAT", "IEND"};
    EXPECT_EQ(chunkTypes(batch.outputPath), expected);
    const std::vector<PngChunk> texts =
        readPngChunks(fixtures::readBytes(batch.outputPath),
                      [](const std::string& type) { return type == "tEXt"; });
    ASSERT_EQ(texts.size(), 1u);
    // A text chunk is its keyword, a NUL and the text; the length 9 covers "Software" and the NUL.
    EXPECT_EQ(texts[0].data, std::string("Software\0", 9) + compressionMark(5));
    const std::vector<PngChunk> kept =
        readPngChunks(fixtures::readBytes(batch.outputPath),
                      [](const std::string& type) { return type == "iCCP"; });
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].data, iccp);
    if (!strip) {
        // The opened image is a temporary that lives to the end of this expression, long enough
        // for the text to be copied out.
        EXPECT_EQ(
            exifText(openMetadata(batch.outputPath)->exifData(), "Exif.Photo.DateTimeOriginal"),
            dateTaken);
    }

    CompressionSettings estimateSettings = CompressionSettings::forBatch(5);
    estimateSettings.output.stripMetadata = strip;
    const std::string scratch = m_dir.path() + "estimate.png";
    EXPECT_EQ(estimateItem(item, path, scratch, estimateSettings), batch.finalSize);
    EXPECT_TRUE(fixtures::sameBytes(scratch, batch.outputPath));
}

INSTANTIATE_TEST_SUITE_P(Options, PngMetadataTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "stripped" : "kept";
                         });

class FileDateTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override { EnsureAppFolders(); }

    fixtures::TempDir m_dir;
};

// The output gets its source's modification time only when asked to.
TEST_P(FileDateTest, OutputTakesTheSourceDateWhenAsked)
{
    const bool keepDate = GetParam();
    const std::string path = m_dir.path() + "old.jpg";
    fixtures::writeJpeg(path, 200, 120, 95);
    // The first entry is the access time, the second the modification time. The fraction of a
    // second on the second one shows whether the date is carried over in full, which needs a file
    // system that stores nanoseconds.
    const struct timespec old[2] = {{978307200, 0}, {978307200, 123456789}};
    // Set after the file is written, since writing gives it the current time.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    PictureItem item = buildPictureItem(path);
    item.originalSize = fileSize(path);
    item.isLoaded = true;
    CompressionSettings settings = CompressionSettings::forBatch(5);
    settings.output.keepFileDate = keepDate;
    const std::string outFolder = m_dir.path() + "out/";
    fs::create_directory(outFolder);

    const PictureStepResult batch = compressPicture(item, outFolder, settings);
    ASSERT_TRUE(batch.ok()) << batch.error;
    struct stat status
    {
    };
    ASSERT_EQ(::stat(batch.outputPath.c_str(), &status), 0);
    const bool sameDate =
        status.st_mtim.tv_sec == old[1].tv_sec && status.st_mtim.tv_nsec == old[1].tv_nsec;
    // Both directions are tested: with the option off the dates have to differ, and they do
    // because a newly written file gets the current time.
    EXPECT_EQ(sameDate, keepDate);
}

INSTANTIATE_TEST_SUITE_P(Options, FileDateTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "kept" : "off";
                         });

// A file name and the function that writes a picture to a given path. The name's extension selects
// the format when the item is built, so it has to fit what the function writes.
struct ChromaSource
{
    const char* name;
    std::function<void(const std::string&)> make;
};

void PrintTo(const ChromaSource& source, std::ostream* out)
{
    *out << source.name;
}

void writeJpegSampled(const std::string& path, const char* sampling)
{
    Magick::Image image(Magick::Geometry(160, 120), Magick::Color("orange"));
    // The arguments are the centre and a point on the rim, here a radius of 50.
    image.draw(Magick::DrawableCircle(80, 60, 80, 10));
    image.quality(95);
    // The factors are listed for brightness and the two colour channels. "2x1,1x1,1x1" stores one
    // colour sample for two pixels across, and "1x1,1x1,1x1" one for each pixel.
    image.attribute("jpeg:sampling-factor", sampling);
    image.magick("jpg");
    Magick::Blob blob;
    image.write(&blob);
    fixtures::writeBytes(path, std::string(static_cast<const char*>(blob.data()), blob.length()));
}

const ChromaSource chromaSources[] = {
    {"full-chroma.jpg", [](const std::string& path) { writeJpegSampled(path, "1x1,1x1,1x1"); }},
    {"half-wide-chroma.jpg",
     [](const std::string& path) { writeJpegSampled(path, "2x1,1x1,1x1"); }},
    {"render.webp",
     [](const std::string& path) { fixtures::writeGradient(path, 160, 120, false, "webp"); }},
    {"scan.tiff",
     [](const std::string& path) { fixtures::writeGradient(path, 160, 120, false, "tiff"); }},
    {"screen.bmp",
     [](const std::string& path) { fixtures::writeGradient(path, 160, 120, false, "bmp"); }},
    {"logo.gif",
     [](const std::string& path) { fixtures::writeGradient(path, 160, 120, false, "gif"); }},
};

class ChromaTest : public testing::TestWithParam<ChromaSource>
{
protected:
    void SetUp() override { EnsureAppFolders(); }

    fixtures::TempDir m_dir;
};

// Below quality 90 colour is stored at half resolution each way, whatever the source held; the
// working copy, written at a higher quality, keeps the source's.
TEST_P(ChromaTest, JpegOutputsUseHalfResolutionChroma)
{
    const ChromaSource& source = GetParam();
    const std::string path = m_dir.path() + source.name;
    source.make(path);
    PictureItem item = buildPictureItem(path);
    item.originalSize = fileSize(path);
    item.isLoaded = true;
    const std::string outFolder = m_dir.path() + "out/";
    fs::create_directory(outFolder);
    for (const int level : {0, 5, 50}) {
        const std::string compressed = m_dir.path() + "compressed.jpg";
        // Calls compressItem directly, because compressPicture may publish the source or the
        // working copy instead of the newly encoded file. Each level overwrites the same file.
        compressItem(item, path, compressed, CompressionSettings::forBatch(level));
        EXPECT_EQ(fixtures::readImage(compressed).attribute("jpeg:sampling-factor"), "2x2,1x1,1x1")
            << level;
    }
    // The other formats have no JPEG sampling that a working copy could be compared with.
    if (std::string(source.name).ends_with(".jpg")) {
        const std::string copy = m_dir.path() + "copy.jpg";
        makeWorkingCopy(path, copy, false);
        EXPECT_EQ(fixtures::readImage(copy).attribute("jpeg:sampling-factor"),
                  fixtures::readImage(path).attribute("jpeg:sampling-factor"));
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, ChromaTest, testing::ValuesIn(chromaSources),
                         [](const testing::TestParamInfo<ChromaSource>& info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     // The cast is needed because isalnum is undefined for
                                     // negative values, which a plain char can have.
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return name;
                         });

} // namespace

namespace {

// A source container, HEIC when avif is false, with the output format and strip option to compress
// it with.
struct HeifSource
{
    bool avif;
    OutputFormat output;
    bool strip;
};

void PrintTo(const HeifSource& source, std::ostream* out)
{
    *out << (source.avif ? "avif" : "heic") << " output " << static_cast<int>(source.output)
         << (source.strip ? " stripped" : "");
}

// A HEIC or AVIF photo whose EXIF says its pixels are turned, while the container stores them
// upright: the decoder gives them upright, so only the tag may be wrong.
std::string writeHeifPhoto(const std::string& folder, bool avif)
{
    Exiv2::Blob exif;
    Exiv2::ExifParser::encode(exif, Exiv2::littleEndian, photoExif(6));
    Exiv2::XmpData xmpData;
    xmpData["Xmp.dc.title"] = "Roses";
    std::string xmp;
    Exiv2::XmpParser::encode(xmp, xmpData);
    const std::string path = folder + (avif ? "photo.avif" : "photo.heic");
    fixtures::writeGradient(folder + "gradient.png", 96, 64);
    // The EXIF block asks for a quarter turn while the pixels are stored 96 wide and 64 high, so a
    // turn made by mistake shows in the output's size. The profile is left empty.
    fixtures::writeBytes(
        path, encodeHeif(fixtures::readImage(folder + "gradient.png"), avif, 90,
                         HeifMetadata{
                             .exif = std::string(exif.begin(), exif.end()), .icc = {}, .xmp = xmp},
                         path));
    return path;
}

class HeifSourceMetadataTest : public testing::TestWithParam<HeifSource>
{
protected:
    void SetUp() override { EnsureAppFolders(); }

    fixtures::TempDir m_dir;
};

TEST_P(HeifSourceMetadataTest, OutputKeepsItsExifAndXmpUprightUnlessStripped)
{
    const std::string path = writeHeifPhoto(m_dir.path(), GetParam().avif);
    PictureItem item = buildPictureItem(path);
    item.originalSize = fileSize(path);
    item.isLoaded = true;
    CompressionSettings settings = CompressionSettings::forBatch(5);
    settings.output.format = GetParam().output;
    settings.output.stripMetadata = GetParam().strip;
    const std::string outFolder = m_dir.path() + "out/";
    fs::create_directory(outFolder);

    const PictureStepResult batch = compressPicture(item, outFolder, settings);
    ASSERT_TRUE(batch.ok()) << batch.error;
    Exiv2::Image::AutoPtr published = openMetadata(batch.outputPath);
    const Exiv2::ExifData& exif = published->exifData();
    const Exiv2::XmpData& xmp = published->xmpData();
    if (GetParam().strip) {
        // An absent key reads as an empty text, so this asks for the tag to be gone.
        EXPECT_EQ(exifText(exif, "Exif.Image.Model"), "");
        EXPECT_EQ(exifText(exif, "Exif.GPSInfo.GPSLatitude"), "");
        EXPECT_EQ(xmp.findKey(Exiv2::XmpKey("Xmp.dc.title")), xmp.end());
    } else {
        EXPECT_EQ(exifText(exif, "Exif.Image.Model"), "F-1");
        EXPECT_EQ(exifText(exif, "Exif.Photo.DateTimeOriginal"), dateTaken);
        // The source's tag says 6. Copied unchanged, it would make viewers turn pixels that are
        // already upright, so it has to be reset to 1.
        EXPECT_EQ(exifText(exif, "Exif.Image.Orientation"), "1");
        const auto title = xmp.findKey(Exiv2::XmpKey("Xmp.dc.title"));
        ASSERT_NE(title, xmp.end());
        EXPECT_EQ(title->toString(), "lang=\"x-default\" Roses");
    }
    // Upright as decoded, never turned by the tag.
    const Magick::Image picture = fixtures::readImage(batch.outputPath);
    // A turn by the tag would have given 64 columns and 96 rows.
    EXPECT_EQ(picture.columns(), 96u);
    EXPECT_EQ(picture.rows(), 64u);
}

// The outputs are limited to JPEG and WebP, which the test can read back through openMetadata
// without the HEIF reader.
INSTANTIATE_TEST_SUITE_P(Sources, HeifSourceMetadataTest,
                         testing::Values(HeifSource{false, OutputFormat::Jpeg, false},
                                         HeifSource{true, OutputFormat::Jpeg, false},
                                         HeifSource{true, OutputFormat::Webp, false},
                                         HeifSource{false, OutputFormat::Jpeg, true},
                                         HeifSource{true, OutputFormat::Webp, true}));

} // namespace
