/*
 * Recodes JPEGs with recodeJpegLosslessly and requires identical decoded samples, identical
 * metadata segments and a size no larger than what jpegtran reaches. The fixture builds a source
 * for each case and keeps it both in memory, for the recoder, and on disk, for jpegtran, which
 * must therefore be installed. A separate test feeds in empty, foreign, truncated and corrupted
 * bytes and expects std::runtime_error.
 */
#include "engine/jpeg_lossless.h"

#include "tests/support/fixtures.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

struct Segment
{
    unsigned char marker;
    std::string payload;
    // Lets EXPECT_EQ compare whole vectors of segments, so order, marker and payload must all
    // match.
    bool operator==(const Segment& other) const
    {
        return marker == other.marker && payload == other.payload;
    }
};

// Application segments and comments before the first frame, in order, the JFIF header left out.
std::vector<Segment> metadataSegments(const std::string& jpeg)
{
    std::vector<Segment> segments;
    // Starts after the two-byte start-of-image marker, which has no length field.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        const std::size_t length = (static_cast<unsigned char>(jpeg[at + 2]) << 8) |
                                   static_cast<unsigned char>(jpeg[at + 3]);
        // The stored length is big-endian and counts its own two bytes but not the marker. For a
        // length of 5 the payload is 3 bytes, and the next segment begins 7 bytes after this one.
        const std::string payload = jpeg.substr(at + 4, length - 2);
        // Frame headers use 0xC0 to 0xCF except 0xC4, 0xC8 and 0xCC, which mean other things;
        // stopping at 0xC4 would miss metadata placed after a Huffman table.
        if (marker == 0xDA || (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                               marker != 0xC8 && marker != 0xCC)) {
            break;
        }
        // The explicit count of 5 keeps the closing zero byte in the string. Other APP0 segments
        // fail this test and are kept.
        const bool jfif = marker == 0xE0 && payload.compare(0, 5, std::string("JFIF\0", 5)) == 0;
        if ((marker >= 0xE0 && marker <= 0xEF && !jfif) || marker == 0xFE) {
            segments.push_back({marker, payload});
        }
        at += 2 + length;
    }
    return segments;
}

std::string pixelsOf(const std::string& jpeg)
{
    Magick::Image image;
    Magick::Blob blob(jpeg.data(), jpeg.size());
    image.read(blob);
    Magick::Blob raw;
    // CMYK is written as it is, so no colour conversion comes between the file and the comparison.
    // Grey is written as RGB.
    image.magick(image.colorSpace() == Magick::CMYKColorspace ? "CMYK" : "RGB");
    image.depth(8);
    image.write(&raw);
    return {static_cast<const char*>(raw.data()), raw.length()};
}

std::string jpegtranBytes(const std::string& path)
{
    std::string out;
    // Copying all markers makes the sizes comparable, since the recoder must keep them too. The
    // path stands between single quotes in a shell command, so it must not contain one.
    FILE* pipe = popen(("jpegtran -copy all -optimize -progressive '" + path + "'").c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

struct SourceCase
{
    const char* name;
    int width;
    int height;
    int quality;
    const char* sampling;
    const char* colourSpace; // "sRGB", "Gray" or "CMYK"
    bool progressive;
    bool withMetadata;
};

void PrintTo(const SourceCase& c, std::ostream* os)
{
    *os << c.name;
}

class JpegLosslessRecode : public testing::TestWithParam<SourceCase>
{
protected:
    void SetUp() override
    {
        // The fixture picture is written first, then read back and encoded again with the
        // sampling, colour space and scan type of the case.
        const SourceCase& c = GetParam();
        m_path = m_dir.path() + c.name + ".jpg";
        writeJpeg(m_path, c.width, c.height, c.quality);
        Magick::Image image = readImage(m_path);
        if (std::string(c.colourSpace) == "Gray") {
            image.type(Magick::GrayscaleType);
        } else if (std::string(c.colourSpace) == "CMYK") {
            image.colorSpace(Magick::CMYKColorspace);
        }
        image.defineValue("jpeg", "sampling-factor", c.sampling);
        image.quality(static_cast<std::size_t>(c.quality));
        if (c.progressive) {
            image.interlaceType(Magick::PlaneInterlace);
        }
        if (c.withMetadata) {
            image.comment("a comment kept as it was");
            // At 60,023 bytes the profile comes near the 65,533 a segment can carry, so both bytes
            // of the length field matter.
            const std::string xmp = "<x:xmpmeta>" + std::string(60000, ' ') + "</x:xmpmeta>";
            image.profile("XMP", Magick::Blob(xmp.data(), xmp.size()));
        }
        image.magick("jpg");
        Magick::Blob blob;
        image.write(&blob);
        m_source.assign(static_cast<const char*>(blob.data()), blob.length());
        // Replaces the first file, so jpegtran reads exactly the bytes held in m_source.
        writeBytes(m_path, m_source);
    }

    TempDir m_dir;
    std::string m_path;
    std::string m_source;
};

TEST_P(JpegLosslessRecode, SamePixelsSameMetadataNotLargerThanJpegtran)
{
    const std::string recoded = recodeJpegLosslessly(m_source);
    // Both sides go through the same decoder, so no tolerance is needed: unchanged coefficients
    // give unchanged samples.
    EXPECT_EQ(pixelsOf(recoded), pixelsOf(m_source));
    EXPECT_EQ(metadataSegments(recoded), metadataSegments(m_source));
    const std::string reference = jpegtranBytes(m_path);
    ASSERT_FALSE(reference.empty()) << "jpegtran (libjpeg-turbo-progs) is needed";
    EXPECT_LE(recoded.size(), reference.size());
    EXPECT_EQ(recodeJpegLosslessly(recoded).size(), recoded.size())
        << "coding the output again finds nothing smaller";
}

// With 2x1 sampling a coding unit is 16x8 pixels, so the 33x17 picture runs one pixel past a unit
// in both directions.
INSTANTIATE_TEST_SUITE_P(
    Sources, JpegLosslessRecode,
    testing::Values(SourceCase{"photo420", 160, 120, 85, "2x2,1x1,1x1", "sRGB", false, false},
                    SourceCase{"full444", 64, 48, 95, "1x1,1x1,1x1", "sRGB", false, true},
                    SourceCase{"progressive422", 33, 17, 70, "2x1,1x1,1x1", "sRGB", true, true},
                    SourceCase{"grey", 40, 41, 80, "1x1", "Gray", false, true},
                    SourceCase{"cmyk", 24, 24, 90, "1x1,1x1,1x1,1x1", "CMYK", false, false},
                    SourceCase{"onePixel", 1, 1, 75, "2x2,1x1,1x1", "sRGB", false, false}),
    [](const testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

TEST(JpegLosslessRecodeFailures, DamagedOrForeignBytesThrow)
{
    const TempDir dir;
    const std::string path = dir.path() + "whole.jpg";
    writeJpeg(path, 64, 64, 80);
    const std::string whole = readBytes(path);
    std::string corrupted = whole;
    // Past the headers: the entropy-coded data cut short, and a marker in the middle of it.
    corrupted[corrupted.size() - 40] = static_cast<char>(0xFF);
    // 0xFF 0xD9 is the end-of-image marker, so the picture appears to end 38 bytes before the file
    // does.
    corrupted[corrupted.size() - 39] = static_cast<char>(0xD9);
    // The whole file must be longer than 300 bytes, or that cut would remove nothing. The size
    // printed on failure helps tell the inputs apart.
    for (const std::string& bytes :
         {std::string(), std::string("not a picture"), whole.substr(0, whole.size() / 2),
          whole.substr(0, 300), corrupted}) {
        EXPECT_THROW(recodeJpegLosslessly(bytes), std::runtime_error) << bytes.size();
    }
}

} // namespace
