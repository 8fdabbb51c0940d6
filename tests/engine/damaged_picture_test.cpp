// Damaged pictures end as failures that say so, and nothing is written for them; pictures the
// decoder only grumbles about still compress.
#include "core/app_folders.h"
#include "engine/memory_budget.h"
#include "engine/picture_step.h"
#include "tests/support/fixtures.h"

#include <Magick++.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace {

// Shared by the JPEG and noise cases; the 400-megapixel case passes its own size.
constexpr int width = 320;
constexpr int height = 240;

// The first fraction of the file only, as a download or a copy cut short leaves it.
void cutShort(const std::string& path, double fraction)
{
    const std::string bytes = fixtures::readBytes(path);
    // The product is cut to whole bytes, so 1001 bytes at 0.6 leave the first 600. The file is
    // read in full before it is written over in place.
    fixtures::writeBytes(path, bytes.substr(0, static_cast<std::size_t>(bytes.size() * fraction)));
}

void writeProgressiveJpeg(const std::string& path)
{
    // The intermediate picture stays behind in the source folder. That does no harm, because only
    // the output folder's entries are counted.
    fixtures::writeJpeg(path + ".base.jpg", width, height, 90);
    Magick::Image image = fixtures::readImage(path + ".base.jpg");
    image.interlaceType(Magick::PlaneInterlace);
    // The "jpeg:" prefix fixes the format whatever the path's extension says; plane interlacing is
    // what makes a JPEG progressive.
    image.write("jpeg:" + path);
}

void appendBigEndian(std::string& out, std::uint32_t value)
{
    // Shifts of 24, 16, 8 and 0 put the highest byte first, and the cast keeps the low eight bits
    // of each: 320 becomes 00 00 01 40.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>(value >> shift));
    }
}

void appendChunk(std::string& out, const std::string& type, const std::string& data)
{
    // PNG's length field counts the data alone, while the checksum below covers type and data, so
    // an empty chunk has length 0 and still a checksum.
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = type + data;
    out += typed;
    appendBigEndian(out, static_cast<std::uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

// A whole black grey-scale PNG of the size given, deflated row by row, so a picture of hundreds of
// megapixels takes a few hundred kilobytes and no more memory to make.
void writeBlankPng(const std::string& path, std::uint32_t columns, std::uint32_t rows)
{
    std::string header;
    appendBigEndian(header, columns);
    appendBigEndian(header, rows);
    // The length is given because the literal holds zero bytes, at the first of which a plain
    // conversion would stop. With two sizes of four bytes each this makes the 13 bytes of an IHDR.
    header += std::string("\x08\x00\x00\x00\x00", 5);
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    std::string data;
    // PNG puts a filter byte before each row's samples, hence one byte more than the columns;
    // zeros mean no filter and black. At 20000 by 20000, 400,020,000 bytes are deflated from this
    // single 20001-byte row.
    const std::string row(columns + 1, '\0');
    std::string buffer(1 << 16, '\0');
    // One turn more than there are rows: the last has no input and only finishes the stream.
    // Without it the data would lack its end, and the picture would count as cut short rather than
    // as too large.
    for (std::uint32_t y = 0; y <= rows; ++y) {
        const bool last = y == rows;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
        // A buffer filled to the end may mean that more output is waiting, so deflate is called
        // again until it leaves room; by then the row's input is used up.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(buffer.data(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", data);
    appendChunk(png, "IEND", {});
    fixtures::writeBytes(path, png);
}

struct Damage
{
    // Serves as the source's file name, extension included, and as the base of the test's name.
    const char* name;
    std::function<void(const std::string&)> make;
    std::optional<FailureKind> failure; ///< none: the picture compresses
};

const Damage damages[] = {
    {"whole.jpg", [](const std::string& p) { fixtures::writeJpeg(p, width, height, 90); },
     std::nullopt},
    {"truncated.jpg",
     [](const std::string& p) {
         fixtures::writeJpeg(p, width, height, 90);
         cutShort(p, 0.6);
     },
     FailureKind::Incomplete},
    {"truncated-progressive.jpg",
     [](const std::string& p) {
         writeProgressiveJpeg(p);
         cutShort(p, 0.5);
     },
     FailureKind::Incomplete},
    // Bytes between the picture's data and its end marker: the decoder warns, nothing is missing.
    {"extraneous-bytes.jpg",
     [](const std::string& p) {
         fixtures::writeJpeg(p, width, height, 90);
         std::string bytes = fixtures::readBytes(p);
         // The end marker is the last two bytes, so the filler lands just before it. It holds no
         // 0xFF, the byte that would start a marker of its own.
         bytes.insert(bytes.size() - 2, std::string(16, '\x55'));
         fixtures::writeBytes(p, bytes);
     },
     std::nullopt},
    {"truncated.png",
     [](const std::string& p) {
         fixtures::writeNoise(p, width, height);
         cutShort(p, 0.6);
     },
     FailureKind::Incomplete},
    {"400-megapixels.png", [](const std::string& p) { writeBlankPng(p, 20000, 20000); },
     FailureKind::TooLarge},
};

class DamagedPictureTest : public testing::TestWithParam<Damage>
{
protected:
    void SetUp() override
    {
        EnsureAppFolders();
        m_source = m_sources.path() + GetParam().name;
        GetParam().make(m_source);
        m_item = buildPictureItem(m_source);
    }

    // Sources and outputs have folders of their own, so counting the entries of the second shows
    // just what compressing left there.
    fixtures::TempDir m_sources;
    fixtures::TempDir m_outputs;
    std::string m_source;
    PictureItem m_item;
};

TEST_P(DamagedPictureTest, BatchFailsWithItsReasonAndWritesNothing)
{
    const PictureStepResult result =
        compressPicture(m_item, m_outputs.path(), CompressionSettings::forBatch(5));
    if (!GetParam().failure) {
        EXPECT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(fixtures::entryCount(m_outputs.path()), 1u);
    } else {
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.failure, *GetParam().failure) << result.error;
        if (result.failure == FailureKind::TooLarge) {
            // Only the end is compared, as the text before it may vary; 20000 x 20000 pixels are
            // the 400 megapixels.
            EXPECT_TRUE(result.error.ends_with(": too large: 400 megapixels (limit 134)"))
                << result.error;
        }
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(fixtures::entryCount(m_outputs.path()), 0u);
    }
}

TEST_P(DamagedPictureTest, EstimateFailsWithItsReason)
{
    MemoryBudget budget(defaultMemoryBudget());
    const EstimateResult result = estimatePicture(m_item, CompressionSettings::forBatch(5), budget);
    // An empty optional negates to true, so the estimate has to succeed exactly where no failure
    // is expected.
    EXPECT_EQ(result.ok(), !GetParam().failure) << result.error;
    if (GetParam().failure) {
        EXPECT_EQ(result.failure, *GetParam().failure) << result.error;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, DamagedPictureTest, testing::ValuesIn(damages),
                         [](const testing::TestParamInfo<Damage>& info) {
                             // GoogleTest takes only letters, digits and underscores here, so
                             // "truncated.png" becomes "truncated_png". The cast below is needed
                             // because isalnum is undefined for negative values.
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
