/*
 * Rewrites the metadata chunks and header fields of a WebP file held in memory, without decoding
 * the picture. Both public functions walk the chunk list from byte 12, checking each stated length
 * against the bytes left before using it. withoutWebpMetadata() copies the chunks it keeps into a
 * new string, corrects the RIFF size and passes the result to withWebpMetadataFlags(), which
 * derives the flags from the chunks present. The size has to be corrected first, because the flag
 * pass returns its input untouched when that field disagrees with the real length.
 */
#include "engine/webp_container.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

constexpr std::size_t fileHeaderBytes = 12;
constexpr std::size_t chunkHeaderBytes = 8;
constexpr std::size_t extendedHeaderBytes = 10;

constexpr unsigned char iccFlag = 0x20;
constexpr unsigned char exifFlag = 0x08;
constexpr unsigned char xmpFlag = 0x04;

// The caller must know that four bytes exist at the position. Going through unsigned char stops a
// byte of 0x80 or more from sign-extending over the higher ones; bytes 2C 01 00 00 give 300.
std::uint32_t littleEndian32(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

void setLittleEndian32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t k = 0; k < 4; ++k) {
        bytes[at + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
    }
}

} // namespace

std::string withWebpMetadataFlags(std::string bytes)
{
    const std::string_view data(bytes);
    // The smallest file accepted is 12 + 8 + 10 = 30 bytes. The RIFF size counts what follows its
    // own field, so such a file must state 22.
    if (data.size() < fileHeaderBytes + chunkHeaderBytes + extendedHeaderBytes ||
        data.substr(0, 4) != "RIFF" || data.substr(8, 4) != "WEBP" ||
        data.substr(fileHeaderBytes, 4) != "VP8X" ||
        littleEndian32(data, 4) != data.size() - chunkHeaderBytes) {
        return bytes;
    }
    // Every chunk is checked before anything changes, so damage leaves the file as it is.
    unsigned char present = 0;
    // Zero means not found, since no chunk can start before byte 12. With duplicates, the last
    // one's position is kept.
    std::size_t xmpAt = 0;
    std::size_t exifAt = 0;
    std::size_t at = fileHeaderBytes;
    while (at < data.size()) {
        if (data.size() - at < chunkHeaderBytes) {
            return bytes;
        }
        const std::uint64_t length = littleEndian32(data, at + 4);
        // An odd payload is followed by a pad byte its length does not count: length 5 occupies 6,
        // so the walk advances 14 with the header. In 64 bits, adding one to the largest length
        // cannot wrap.
        const std::uint64_t padded = length + (length & 1);
        if (padded > data.size() - at - chunkHeaderBytes) {
            return bytes;
        }
        const std::string_view type = data.substr(at, 4);
        if (type == "ICCP") {
            present |= iccFlag;
        } else if (type == "EXIF") {
            present |= exifFlag;
            exifAt = at;
        } else if (type == "XMP " || type == std::string_view("XMP\0", 4)) {
            present |= xmpFlag;
            xmpAt = at;
        }
        at += chunkHeaderBytes + padded;
    }
    // With a shorter payload stated, the flags byte written below could belong to the next chunk.
    if (littleEndian32(data, fileHeaderBytes + 4) < extendedHeaderBytes) {
        return bytes;
    }
    if (xmpAt != 0) {
        bytes[xmpAt + 3] = ' ';
    }
    constexpr unsigned char metadataFlags = iccFlag | exifFlag | xmpFlag;
    char& flags = bytes[fileHeaderBytes + chunkHeaderBytes];
    // Only the three metadata bits are replaced; the others survive. Flags 0x18 with just an XMP
    // chunk present become 0x10, then 0x14.
    flags = static_cast<char>((static_cast<unsigned char>(flags) & ~metadataFlags) | present);
    // The EXIF chunk holds the TIFF structure itself; the JPEG segment's "Exif\0\0" header the
    // library keeps in front of it makes readers that expect the container's layout miss it.
    const std::string_view exifHeader("Exif\0\0", 6);
    const std::uint32_t exifLength = exifAt != 0 ? littleEndian32(bytes, exifAt + 4) : 0;
    if (exifLength >= exifHeader.size() && std::string_view(bytes)
                                               .substr(exifAt + chunkHeaderBytes, exifLength)
                                               .starts_with(exifHeader)) {
        // Removing six bytes keeps the length's parity, so the existing pad byte, or its absence,
        // stays right: 107 becomes 101, both padded. Later chunks move, which is why both size
        // fields are rewritten afterwards.
        bytes.erase(exifAt + chunkHeaderBytes, exifHeader.size());
        setLittleEndian32(bytes, exifAt + 4,
                          exifLength - static_cast<std::uint32_t>(exifHeader.size()));
        setLittleEndian32(bytes, 4, static_cast<std::uint32_t>(bytes.size() - chunkHeaderBytes));
    }
    return bytes;
}

std::optional<std::string> withoutWebpMetadata(const std::string& bytes)
{
    const std::string_view data(bytes);
    if (data.size() < fileHeaderBytes || data.substr(0, 4) != "RIFF" ||
        data.substr(8, 4) != "WEBP") {
        return std::nullopt;
    }
    // Only an extended file holds metadata chunks.
    if (data.substr(fileHeaderBytes, 4) != "VP8X") {
        return bytes;
    }
    std::string kept(data.substr(0, fileHeaderBytes));
    std::size_t at = fileHeaderBytes;
    while (at < data.size()) {
        if (data.size() - at < chunkHeaderBytes) {
            return std::nullopt;
        }
        const std::uint64_t length = littleEndian32(data, at + 4);
        const std::uint64_t padded = length + (length & 1);
        if (padded > data.size() - at - chunkHeaderBytes) {
            return std::nullopt;
        }
        const std::string_view type = data.substr(at, 4);
        if (type != "EXIF" && type != "XMP " && type != std::string_view("XMP\0", 4)) {
            // The pad byte is copied along, so the next kept chunk starts where a reader will look
            // for it.
            kept += data.substr(at, chunkHeaderBytes + padded);
        }
        at += chunkHeaderBytes + padded;
    }
    setLittleEndian32(kept, 4, static_cast<std::uint32_t>(kept.size() - chunkHeaderBytes));
    return withWebpMetadataFlags(std::move(kept));
}
