#pragma once

#include <functional>
#include <string>
#include <vector>

/// One PNG chunk: type (four letters) and data, with length and CRC.
struct PngChunk
{
    std::string type;
    std::string data;
};

/// True when bytes start with the PNG signature.
bool isPngData(const std::string& bytes);

/// The chunks of the PNG file in bytes whose type is wanted, in file order; empty when the file
/// does not parse up to its end chunk. An ancillary chunk whose CRC does not match is left out.
std::vector<PngChunk> readPngChunks(const std::string& bytes,
                                    const std::function<bool(const std::string&)>& wanted);

/// The PNG file in bytes keeping only what draws the picture (header, palette, transparency, image
/// data, end), with the given chunks after the header. Bytes that do not parse as a PNG are
/// returned unchanged.
std::string replacePngMetadata(const std::string& png, const std::vector<PngChunk>& chunks);
