#include "engine/gif_blocks.h"

namespace {

// Skips a chain of data sub-blocks (a length byte, that many bytes, ..., a zero length); false
// when the data ends first.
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

// The size of a colour table whose presence and size are given by a packed field.
std::size_t colourTableBytes(unsigned char packed)
{
    return (packed & 0x80) != 0 ? 3u << ((packed & 0x07) + 1) : 0;
}

} // namespace

void walkGifBlocks(std::string_view bytes, const std::function<bool(const GifBlock&)>& visit)
{
    constexpr std::size_t screenDescriptorEnd = 13;
    if (bytes.size() < screenDescriptorEnd ||
        (bytes.substr(0, 6) != "GIF87a" && bytes.substr(0, 6) != "GIF89a")) {
        return;
    }
    std::size_t at = screenDescriptorEnd + colourTableBytes(static_cast<unsigned char>(bytes[10]));
    while (at < bytes.size()) {
        const auto introducer = static_cast<unsigned char>(bytes[at++]);
        if (introducer == 0x2C) {
            // Image descriptor: position and size (8 bytes), packed field, then the optional local
            // colour table, the LZW code size and the compressed data.
            constexpr std::size_t descriptorBytes = 9;
            const bool whole = at + descriptorBytes <= bytes.size();
            const std::size_t dataAt = whole ? at + descriptorBytes +
                                                   colourTableBytes(static_cast<unsigned char>(
                                                       bytes[at + descriptorBytes - 1])) +
                                                   1
                                             : bytes.size();
            if (!visit(GifBlock{.image = true, .label = 0, .dataAt = dataAt}) || !whole) {
                return;
            }
            at = dataAt;
        } else if (introducer == 0x21 && at < bytes.size()) {
            const auto label = static_cast<unsigned char>(bytes[at++]);
            if (!visit(GifBlock{.image = false, .label = label, .dataAt = at})) {
                return;
            }
        } else {
            return; // the trailer (0x3B), or damage: either way nothing follows
        }
        if (!skipSubBlocks(bytes, at)) {
            return;
        }
    }
}

std::string gifSubBlockData(std::string_view bytes, std::size_t at)
{
    std::string data;
    while (at < bytes.size()) {
        const auto length = static_cast<unsigned char>(bytes[at++]);
        if (length == 0) {
            break;
        }
        data.append(bytes.substr(at, length));
        at += length;
    }
    return data;
}
