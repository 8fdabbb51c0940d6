#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

/// One block of a GIF file's data stream.
struct GifBlock
{
    bool image = false;      ///< an image (frame) rather than an extension
    unsigned char label = 0; ///< an extension's label (0xFE comment, 0xF9 graphic control, ...)
    std::size_t dataAt = 0;  ///< where the block's chain of data sub-blocks starts
};

/// Walks the blocks of the GIF file in bytes, in file order, without decoding any picture data,
/// calling visit for each until it returns false, the trailer, or data that does not parse. A
/// block is visited before its data is checked, so a file cut short inside a frame still counts
/// it. Nothing is visited when bytes is no GIF.
void walkGifBlocks(std::string_view bytes, const std::function<bool(const GifBlock&)>& visit);

/// The data of the chain of sub-blocks starting at at, joined; what is there when the chain is
/// cut short.
std::string gifSubBlockData(std::string_view bytes, std::size_t at);
