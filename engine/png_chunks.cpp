/*
 * Splits a PNG file into its chunks and rebuilds one with other metadata. readPngChunks() walks
 * the file once and lets a predicate choose which chunks are copied; replacePngMetadata() uses it
 * to keep the drawing chunks, then writes signature, header, given chunks and the rest. Each
 * written chunk gets a fresh length and CRC.
 */
#include "engine/png_chunks.h"

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string_view>

namespace {

constexpr std::string_view pngSignature("\x89PNG\r\n\x1a\n", 8);

// The caller makes sure that four bytes are there from i on. Going through unsigned char keeps
// bytes above 0x7f from being sign-extended.
std::uint32_t readBigEndian(const std::string& bytes, std::size_t i)
{
    return (std::uint32_t(static_cast<unsigned char>(bytes[i])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(bytes[i + 2])) << 8) |
           std::uint32_t(static_cast<unsigned char>(bytes[i + 3]));
}

void appendBigEndian(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16));
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

void appendChunk(std::string& out, const PngChunk& chunk)
{
    appendBigEndian(out, static_cast<std::uint32_t>(chunk.data.size()));
    // The length counts the data alone, while the CRC covers type and data, so these are joined
    // first.
    const std::string typed = chunk.type + chunk.data;
    out += typed;
    const uLong crc =
        crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(typed.data()), typed.size());
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

std::uint32_t crcOf(const std::string& bytes, std::size_t at, std::size_t length)
{
    return static_cast<std::uint32_t>(
        crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data() + at), length));
}

// A chunk whose first letter is lower case only adds information; damaged, it says nothing
// trustworthy and decoders drop it, so it is read as absent.
bool ancillary(const std::string& type)
{
    return (static_cast<unsigned char>(type[0]) & 0x20) != 0;
}

bool drawsPicture(const std::string& type)
{
    return type == "IHDR" || type == "PLTE" || type == "tRNS" || type == "IDAT" || type == "IEND";
}

} // namespace

bool isPngData(const std::string& bytes)
{
    return std::string_view(bytes).starts_with(pngSignature);
}

std::vector<PngChunk> readPngChunks(const std::string& bytes,
                                    const std::function<bool(const std::string&)>& wanted)
{
    std::vector<PngChunk> chunks;
    if (!isPngData(bytes)) {
        return chunks;
    }
    std::size_t i = pngSignature.size();
    // Length, type and CRC take 12 bytes, the smallest chunk. The condition also keeps the
    // subtraction below from wrapping: with 40 bytes left, a length above 28 ends the parse with
    // nothing.
    while (i + 12 <= bytes.size()) {
        const std::uint32_t length = readBigEndian(bytes, i);
        if (length > bytes.size() - i - 12) {
            return {};
        }
        std::string type = bytes.substr(i + 4, 4);
        const bool end = type == "IEND";
        // The CRC covers type and data, hence the start at i + 4 and the 4 added to the length.
        const bool damaged = ancillary(type) && crcOf(bytes, i + 4, length + 4) !=
                                                    readBigEndian(bytes, i + 8 + length);
        if (!damaged && wanted(type)) {
            chunks.push_back({std::move(type), bytes.substr(i + 8, length)});
        }
        i += 12 + length;
        if (end) {
            return chunks;
        }
    }
    // The bytes ran out before IEND, so the chunks gathered so far are dropped.
    return {};
}

std::string replacePngMetadata(const std::string& png, const std::vector<PngChunk>& chunks)
{
    const std::vector<PngChunk> existing = readPngChunks(png, drawsPicture);
    if (existing.empty() || existing.front().type != "IHDR" || existing.back().type != "IEND") {
        return png;
    }
    std::string out(pngSignature);
    appendChunk(out, existing.front());
    for (const PngChunk& chunk : chunks) {
        appendChunk(out, chunk);
    }
    // Starts at 1 because the header is already written; the others keep their file order.
    for (std::size_t i = 1; i < existing.size(); ++i) {
        appendChunk(out, existing[i]);
    }
    return out;
}
