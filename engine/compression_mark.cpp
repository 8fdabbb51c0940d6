/*
 * Builds the text that marks an output with its level, and finds that text again in a file's
 * bytes. carriesCompressionMark() picks the format from the leading bytes and hands over to the
 * check for that format, which looks for the mark where that format keeps such text. Only the
 * prefix is compared, so a mark of any level counts. Writing and finding share the prefix and the
 * XMP property, so changing either leaves files marked earlier unrecognized.
 */
#include "engine/compression_mark.h"

#include "engine/gif_blocks.h"
#include "engine/heif_codec.h"
#include "engine/jpeg_segments.h"
#include "engine/picture_io.h"
#include "engine/png_chunks.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view markPrefix = "BrvPicCompressor level ";
// The explicit length keeps the null byte that separates keyword and text in a tEXt chunk; without
// it the view would end before that byte.
constexpr std::string_view pngKeyword("Software\0", 9);
constexpr std::string_view xmpProperty = "brv:madeBy=\"";

unsigned char byteAt(std::string_view bytes, std::size_t i)
{
    // char may be signed, and a byte from 0x80 up would then turn negative and spoil the shifts
    // and comparisons.
    return static_cast<unsigned char>(bytes[i]);
}

// Comments come before the picture data, so the walk ends at the first scan.
bool jpegCarriesMark(std::string_view bytes)
{
    // Skips the two-byte start-of-image marker.
    std::size_t i = 2;
    while (i + 4 <= bytes.size() && byteAt(bytes, i) == 0xFF) {
        const unsigned char marker = byteAt(bytes, i + 1);
        // Repeated 0xFF bytes are padding before a marker, so step one byte until the last of them
        // leads it.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) {
            return false;
        }
        // The big-endian length counts its own two bytes but not the marker: 00 10 means 16, so 14
        // bytes of content from i + 4 and the next segment at i + 18. A length below 2 would make
        // length - 2 wrap around.
        const std::size_t length = (std::size_t(byteAt(bytes, i + 2)) << 8) | byteAt(bytes, i + 3);
        if (length < 2 || i + 2 + length > bytes.size()) {
            return false;
        }
        if (marker == 0xFE && bytes.substr(i + 4, length - 2).starts_with(markPrefix)) {
            return true;
        }
        i += 2 + length;
    }
    return false;
}

bool pngCarriesMark(const std::string& bytes)
{
    const std::vector<PngChunk> texts =
        readPngChunks(bytes, [](const std::string& type) { return type == "tEXt"; });
    for (const PngChunk& text : texts) {
        const std::string_view data(text.data);
        if (data.starts_with(pngKeyword) &&
            data.substr(pngKeyword.size()).starts_with(markPrefix)) {
            return true;
        }
    }
    return false;
}

std::uint32_t littleEndian(std::string_view bytes, std::size_t i)
{
    return std::uint32_t(byteAt(bytes, i)) | (std::uint32_t(byteAt(bytes, i + 1)) << 8) |
           (std::uint32_t(byteAt(bytes, i + 2)) << 16) |
           (std::uint32_t(byteAt(bytes, i + 3)) << 24);
}

bool xmpCarriesMark(std::string_view xmp)
{
    const std::size_t at = xmp.find(xmpProperty);
    return at != std::string_view::npos &&
           xmp.substr(at + xmpProperty.size()).starts_with(markPrefix);
}

bool webpCarriesMark(std::string_view bytes)
{
    // The chunks follow "RIFF", a four-byte size and "WEBP".
    std::size_t i = 12;
    while (i + 8 <= bytes.size()) {
        const std::size_t size = littleEndian(bytes, i + 4);
        // Subtracting cannot wrap here, as the loop condition guarantees i + 8 bytes.
        if (size > bytes.size() - i - 8) {
            return false;
        }
        // Files made before the container was mended name the chunk "XMP\0".
        const std::string_view type = bytes.substr(i, 4);
        if (type == "XMP " || type == std::string_view("XMP\0", 4)) {
            // The first XMP chunk decides; later chunks are not looked at.
            return xmpCarriesMark(bytes.substr(i + 8, size));
        }
        // Chunks are padded to an even length: a size of 5 takes 8 + 5 + 1 = 14 bytes.
        i += 8 + size + (size & 1);
    }
    return false;
}

bool gifCarriesMark(std::string_view bytes)
{
    constexpr unsigned char commentLabel = 0xFE;
    bool marked = false;
    walkGifBlocks(bytes, [&](const GifBlock& block) {
        // Each block overwrites marked, so the callback answers false on a match to end the walk
        // before a later block resets it.
        marked = !block.image && block.label == commentLabel &&
                 gifSubBlockData(bytes, block.dataAt).starts_with(markPrefix);
        return !marked;
    });
    return marked;
}

// The ImageDescription (tag 270) of the first directory of a classic TIFF file, in either byte
// order.
bool tiffCarriesMark(std::string_view bytes)
{
    // The caller has matched a four-byte signature, so the first byte exists.
    const bool little = bytes[0] == 'I';
    // Reads from the most significant byte down: 0E 01 in a little-endian file and 01 0E in a
    // big-endian one both give 270.
    const auto number = [&](std::size_t at, std::size_t width) {
        std::uint64_t value = 0;
        for (std::size_t k = 0; k < width; ++k) {
            const std::size_t from = little ? at + width - 1 - k : at + k;
            value = (value << 8) | byteAt(bytes, from);
        }
        return value;
    };
    constexpr std::size_t headerBytes = 8;
    constexpr std::size_t entryBytes = 12;
    constexpr std::uint64_t imageDescription = 270;
    constexpr std::uint64_t asciiType = 2;
    if (bytes.size() < headerBytes) {
        return false;
    }
    const std::uint64_t directory = number(4, 4);
    // Leaves room for the two-byte entry count; the header check above keeps the subtraction from
    // wrapping.
    if (directory > bytes.size() - 2) {
        return false;
    }
    const std::uint64_t entries = number(directory, 2);
    for (std::uint64_t k = 0; k < entries; ++k) {
        const std::uint64_t entry = directory + 2 + k * entryBytes;
        if (entry + entryBytes > bytes.size()) {
            return false;
        }
        if (number(entry, 2) != imageDescription || number(entry + 2, 2) != asciiType) {
            continue;
        }
        const std::uint64_t count = number(entry + 4, 4);
        // Text of up to four bytes sits in the entry itself; for longer text the field holds its
        // offset in the file.
        const std::uint64_t at = count <= 4 ? entry + 8 : number(entry + 8, 4);
        return at <= bytes.size() && count <= bytes.size() - at &&
               bytes.substr(at, count).starts_with(markPrefix);
    }
    return false;
}

bool startsWith(std::string_view bytes, std::size_t at, std::string_view text)
{
    // The size is tested first because substr() throws when at lies past the end.
    return bytes.size() >= at + text.size() && bytes.substr(at, text.size()) == text;
}

} // namespace

std::string compressionMark(int level)
{
    return std::string(markPrefix) + std::to_string(level);
}

std::string markedXmp(const std::string& sourceXmp, int level)
{
    const std::string description = "<rdf:Description rdf:about=\"\" "
                                    "xmlns:brv=\"https://brvpic.example/ns/1.0/\" " +
                                    std::string(xmpProperty) + compressionMark(level) + "\"/>";
    // The new description goes before the last closing tag, leaving the source's own properties as
    // they were.
    const std::size_t end = sourceXmp.rfind("</rdf:RDF>");
    if (end != std::string::npos) {
        return sourceXmp.substr(0, end) + description + sourceXmp.substr(end);
    }
    // With no closing tag to insert before, as in an empty source packet, a new packet holding
    // only the mark is returned.
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" +
           description + "</rdf:RDF></x:xmpmeta><?xpacket end=\"r\"?>";
}

bool carriesCompressionMark(const std::string& bytes)
{
    if (isJpegData(bytes)) {
        return jpegCarriesMark(bytes);
    }
    if (isPngData(bytes)) {
        return pngCarriesMark(bytes);
    }
    const std::string_view data(bytes);
    if (data.size() >= 12 && data.starts_with("RIFF") && data.substr(8, 4) == "WEBP") {
        return webpCarriesMark(data);
    }
    if (startsWith(data, 0, "GIF87a") || startsWith(data, 0, "GIF89a")) {
        return gifCarriesMark(data);
    }
    if (startsWith(data, 0, std::string_view("II*\0", 4)) ||
        startsWith(data, 0, std::string_view("MM\0*", 4))) {
        return tiffCarriesMark(data);
    }
    // The first box of these files starts with a four-byte size, so its type is at byte 4.
    if (startsWith(data, 4, "ftyp")) {
        return xmpCarriesMark(readHeifMetadata(data).xmp);
    }
    return false;
}

bool fileCarriesCompressionMark(const std::string& path)
{
    // A std::exception from reading or from parsing the file counts as unmarked.
    try {
        return carriesCompressionMark(readRegularFile(path));
    } catch (const std::exception&) {
        return false;
    }
}
