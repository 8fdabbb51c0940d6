// WebP outputs name their XMP chunk and set their metadata flags as other programs look for them.
#include "engine/webp_container.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The type goes into the file exactly as given, so it must be four bytes long.
struct Chunk
{
    std::string type;
    std::string data;
};

// Lowest byte first, as RIFF stores its lengths: 300 is 0x012C and comes out as 2C 01 00 00.
std::string littleEndian32(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (std::size_t k = 0; k < 4; ++k) {
        bytes[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
    }
    return bytes;
}

// An extended WebP file: VP8X with the given flags, then the chunks, each padded to even length.
std::string webpFile(unsigned char flags, const std::vector<Chunk>& chunks)
{
    std::string body = "WEBPVP8X" + littleEndian32(10) + std::string(1, static_cast<char>(flags)) +
                       std::string(9, '\x01');
    for (const Chunk& chunk : chunks) {
        // The length field counts the data without its padding: "odd!!" is stored with length 5
        // and followed by one zero byte.
        body += chunk.type + littleEndian32(static_cast<std::uint32_t>(chunk.data.size())) +
                chunk.data + (chunk.data.size() % 2 == 1 ? std::string(1, '\0') : std::string());
    }
    // The outer length leaves out the eight bytes of "RIFF" and the length itself.
    return "RIFF" + littleEndian32(static_cast<std::uint32_t>(body.size())) + body;
}

// The explicit length keeps the final zero byte, which a plain literal would lose. It stands
// before xmpChunk because constants in one file are initialised in order.
const std::string oldXmp("XMP\0", 4);
const Chunk picture{"VP8 ", "odd!!"};
const Chunk xmpChunk{oldXmp, "<x:xmpmeta/>"};

struct ContainerCase
{
    const char* name;
    std::string input;
    std::string expected;
};

// GoogleTest finds this function by the argument's type and prints the name in place of raw bytes.
void PrintTo(const ContainerCase& container, std::ostream* out)
{
    *out << container.name;
}

std::vector<ContainerCase> cases()
{
    const Chunk icc{"ICCP", std::string(7, 'c')};
    const Chunk exif{"EXIF", std::string("Exif\0\0II*\0", 10)};
    const Chunk tiffExif{"EXIF", std::string("II*\0", 4)};
    const Chunk newXmp{"XMP ", xmpChunk.data};
    // Three of the last chunk's 12 data bytes go, while both lengths still count them.
    std::string cutShort = webpFile(0, {picture, xmpChunk});
    cutShort.resize(cutShort.size() - 3);
    std::string chunkPastTheEnd = webpFile(0, {picture, xmpChunk});
    // Offset 34 is past the 12-byte RIFF header, the 18-byte VP8X chunk and the four type letters.
    // The length goes from 5 to 127 in a file of 64 bytes.
    chunkPastTheEnd[12 + 18 + 4] = 0x7F; // the picture chunk's length runs past the file
    const std::string simple = "RIFF" + littleEndian32(4 + 8 + 6 + 8 + 12) + "WEBPVP8 " +
                               littleEndian32(6) + "pixels" + oldXmp + littleEndian32(12) +
                               "<x:xmpmeta/>";
    // Expected flags follow the chunks present: 0x04 for XMP, 0x08 for EXIF, 0x20 for ICC. With a
    // picture chunk alone, 0x3E therefore drops to 0x12, the two bits that none of these chunks
    // decides.
    return {
        {"xmpOnly", webpFile(0, {picture, xmpChunk}), webpFile(0x04, {picture, newXmp})},
        {"exifAndXmp", webpFile(0x08, {picture, exif, xmpChunk}),
         webpFile(0x0C, {picture, tiffExif, newXmp})},
        {"iccExifXmpOddSizes", webpFile(0x28, {icc, picture, exif, xmpChunk}),
         webpFile(0x2C, {icc, picture, tiffExif, newXmp})},
        {"exifAlreadyBareKept", webpFile(0x08, {picture, tiffExif}),
         webpFile(0x08, {picture, tiffExif})},
        {"shortExifBeforeZerosKept",
         webpFile(0x08, {Chunk{"EXIF", "Exif"}, Chunk{"ICCP", std::string(8, '\0')}}),
         webpFile(0x28, {Chunk{"EXIF", "Exif"}, Chunk{"ICCP", std::string(8, '\0')}})},
        {"iccFlagMissing", webpFile(0x00, {icc, picture}), webpFile(0x20, {icc, picture})},
        {"alreadyRight", webpFile(0x04, {picture, newXmp}), webpFile(0x04, {picture, newXmp})},
        {"staleFlagsClearedAlphaKept", webpFile(0x3E, {picture}), webpFile(0x12, {picture})},
        {"noMetadata", webpFile(0, {picture}), webpFile(0, {picture})},
        {"cutShortLeftAsItIs", cutShort, cutShort},
        {"chunkPastTheEndLeftAsItIs", chunkPastTheEnd, chunkPastTheEnd},
        {"simpleFileLeftAsItIs", simple, simple},
        {"notWebp", "GIF89a" + std::string(40, '\0'), "GIF89a" + std::string(40, '\0')},
        {"empty", "", ""},
    };
}

class WebpContainerTest : public testing::TestWithParam<ContainerCase>
{
};

TEST_P(WebpContainerTest, NamesTheXmpChunkAndSetsTheFlags)
{
    const ContainerCase& container = GetParam();
    EXPECT_EQ(withWebpMetadataFlags(container.input), container.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WebpContainerTest, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<ContainerCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
