/*
 * Tells GIF and WebP data apart by their leading signature and counts frames from the block
 * structure of each. Both counters report at least 1, so a file without frame blocks counts as a
 * still picture.
 */
#include "engine/frame_count.h"

#include "engine/gif_blocks.h"

#include <cstdint>

namespace {

// The caller must make sure four bytes exist at at. Going through unsigned char stops sign
// extension: 02 01 00 00 gives 258.
std::uint32_t littleEndian32(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::size_t gifFrames(std::string_view bytes)
{
    std::size_t frames = 0;
    walkGifBlocks(bytes, [&frames](const GifBlock& block) {
        frames += block.image ? 1 : 0;
        // True keeps the walk going to the last block.
        return true;
    });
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
