/*
 * Walks the chunks of a PNG in memory and cuts out the text chunks that measure too long.
 * Compressed text is measured by inflating it into a scratch buffer that is overwritten each
 * round, so memory use does not grow with the text. The walk ends at IEND, at a chunk that runs
 * past the data, or when too few bytes remain for another chunk.
 */
#include "engine/png_text_guard.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t signatureLength = 8;
constexpr std::size_t chunkOverhead = 12; // length, type and CRC

// The caller makes sure that four bytes exist at at. Going through unsigned char avoids sign
// extension: a byte 0x80 would otherwise become 0xFFFFFF80 and spoil the other bits.
std::uint32_t bigEndian32(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// Inflates at most limit + 1 bytes; true when the stream holds more than limit bytes.
bool inflatesBeyond(const char* data, std::size_t length, std::size_t limit)
{
    z_stream stream{};
    if (::inflateInit(&stream) != Z_OK) {
        // Text that cannot be measured counts as too long, so its chunk is dropped.
        return true;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(length);
    char buffer[1 << 16];
    std::size_t total = 0;
    int status = Z_OK;
    // The limit is tested between rounds, so inflating stops within one 64 KiB buffer of passing
    // it. A damaged stream also ends the loop and is judged by what came out before the error.
    while (status == Z_OK && total <= limit) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = ::inflate(&stream, Z_NO_FLUSH);
        total += sizeof buffer - stream.avail_out;
        if (status == Z_BUF_ERROR && stream.avail_in == 0) {
            break;
        }
    }
    ::inflateEnd(&stream);
    return total > limit;
}

// The text of one text chunk is too long to pass on.
bool oversizedText(const std::string& type, const char* data, std::size_t length)
{
    // tEXt is stored plain, so the chunk's length, keyword included, is the measure.
    if (length <= maxPngTextBytes && type == "tEXt") {
        return false;
    }
    if (type == "tEXt") {
        return true;
    }
    const char* keywordEnd = static_cast<const char*>(std::memchr(data, '\0', length));
    // Without the zero that ends the keyword there is no telling where the text starts, so the
    // whole length is judged.
    if (keywordEnd == nullptr) {
        return length > maxPngTextBytes;
    }
    std::size_t at = static_cast<std::size_t>(keywordEnd - data) + 1;
    if (type == "zTXt") {
        // The byte skipped after the keyword's zero is the compression method.
        return at + 1 <= length && inflatesBeyond(data + at + 1, length - at - 1, maxPngTextBytes);
    }
    // iTXt: compression flag and method, then language and translated keyword, each ended by 0.
    if (at + 2 > length) {
        return false;
    }
    const bool compressed = data[at] != 0;
    at += 2;
    // Each pass steps over one field and its zero. A missing zero moves at to the end, which
    // leaves an empty text.
    for (int field = 0; field < 2 && at < length; ++field) {
        const char* end = static_cast<const char*>(std::memchr(data + at, '\0', length - at));
        at = end == nullptr ? length : static_cast<std::size_t>(end - data) + 1;
    }
    if (at > length) {
        return false;
    }
    return compressed ? inflatesBeyond(data + at, length - at, maxPngTextBytes)
                      : length - at > maxPngTextBytes;
}

} // namespace

void dropOversizedPngText(std::string& bytes)
{
    if (bytes.size() < signatureLength ||
        bytes.compare(0, signatureLength, "\x89PNG\r\n\x1A\n", signatureLength) != 0) {
        return;
    }
    std::size_t at = signatureLength;
    while (at + chunkOverhead <= bytes.size()) {
        const std::size_t length = bigEndian32(bytes, at);
        // The loop condition keeps this subtraction from wrapping below zero.
        if (length > bytes.size() - at - chunkOverhead) {
            return; // cut short: the decoder reports it
        }
        const std::string type = bytes.substr(at + 4, 4);
        const std::size_t chunkLength = length + chunkOverhead;
        if ((type == "tEXt" || type == "zTXt" || type == "iTXt") &&
            oversizedText(type, bytes.data() + at + 8, length)) {
            // The next chunk moves up to at, so the position must not advance.
            bytes.erase(at, chunkLength);
            continue;
        }
        if (type == "IEND") {
            return;
        }
        at += chunkLength;
    }
}
