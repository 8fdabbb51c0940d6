#include "engine/frame_count.h"

#include <cstdint>

namespace {

std::uint32_t littleEndian32(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

// Skips a chain of GIF data sub-blocks (a length byte, that many bytes, ..., a zero length);
// false when the data ends first.
bool skipSubBlocks(std::string_view bytes, std::size_t& at)
{
    while (at < bytes.size()) {
        const auto length = static_cast<unsigned char>(bytes[at++]);
        if (length == 0) {
            return true;
        }
        at += length;
    }
    return false;
}

// The size of a GIF colour table whose presence and size are given by a packed field.
std::size_t colourTableBytes(unsigned char packed)
{
    return (packed & 0x80) != 0 ? 3u << ((packed & 0x07) + 1) : 0;
}

std::size_t gifFrames(std::string_view bytes)
{
    constexpr std::size_t screenDescriptorEnd = 13;
    if (bytes.size() < screenDescriptorEnd) {
        return 1;
    }
    std::size_t at = screenDescriptorEnd + colourTableBytes(static_cast<unsigned char>(bytes[10]));
    std::size_t frames = 0;
    while (at < bytes.size()) {
        const auto introducer = static_cast<unsigned char>(bytes[at++]);
        if (introducer == 0x2C) {
            // Image descriptor: position and size (8 bytes), packed field, then the optional local
            // colour table, the LZW code size and the compressed data.
            ++frames;
            constexpr std::size_t descriptorBytes = 9;
            if (at + descriptorBytes > bytes.size()) {
                break;
            }
            at += descriptorBytes +
                  colourTableBytes(static_cast<unsigned char>(bytes[at + descriptorBytes - 1])) + 1;
            if (!skipSubBlocks(bytes, at)) {
                break;
            }
        } else if (introducer == 0x21) {
            ++at; // the extension's label
            if (!skipSubBlocks(bytes, at)) {
                break;
            }
        } else {
            break; // the trailer (0x3B), or damage: either way no frame follows
        }
    }
    return frames > 1 ? frames : 1;
}

std::size_t webpFrames(std::string_view bytes)
{
    constexpr std::size_t headerBytes = 12;
    constexpr std::size_t chunkHeaderBytes = 8;
    std::size_t frames = 0;
    std::size_t at = headerBytes;
    while (at + chunkHeaderBytes <= bytes.size()) {
        if (bytes.substr(at, 4) == "ANMF") {
            ++frames;
        }
        const std::uint64_t length = littleEndian32(bytes, at + 4);
        // Chunks are padded to an even length.
        at += chunkHeaderBytes + length + (length & 1);
    }
    return frames > 1 ? frames : 1;
}

} // namespace

std::size_t animationFrames(std::string_view bytes)
{
    if (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a") {
        return gifFrames(bytes);
    }
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP") {
        return webpFrames(bytes);
    }
    return 1;
}
