/*
 * Swaps the metadata segments of a JPEG held in memory without touching its coded picture data.
 * One forward walk splits the file into a leading JFIF header and the rest, dropping comments and
 * application segments other than JFIF and Adobe ones; the new segments then go between the two
 * parts. Data that is not a JPEG, or whose segments cannot be followed, comes back unchanged. New
 * segments must arrive complete with marker and length, as jpegSegment builds them.
 */
#include "engine/jpeg_segments.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace {

constexpr unsigned char markerSoi = 0xD8;
constexpr unsigned char markerEoi = 0xD9;
constexpr unsigned char markerSos = 0xDA;
constexpr unsigned char markerApp0 = 0xE0;
constexpr unsigned char markerApp14 = 0xEE;
constexpr unsigned char markerCom = 0xFE;
constexpr std::size_t maxSegmentLength = 65535;

unsigned char byteAt(const std::string& bytes, std::size_t i)
{
    // char may be signed, and 0xFF would then compare as -1 without the cast.
    return static_cast<unsigned char>(bytes[i]);
}

bool isStandalone(unsigned char marker)
{
    // These markers have no length field, so the walk must step over just two bytes.
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

bool keepsSegment(unsigned char marker, std::string_view payload)
{
    if (marker == markerApp0) {
        // The explicit length keeps the closing zero in the comparison; a plain literal would stop
        // at four characters.
        return payload.starts_with(std::string_view("JFIF\0", 5));
    }
    if (marker == markerApp14) {
        return payload.starts_with("Adobe");
    }
    return !(marker > markerApp0 && marker <= 0xEF) && marker != markerCom;
}

// Index just past the entropy-coded data that starts at i: at the next marker other than a
// stuffed 0xFF or a restart marker.
std::size_t skipEntropyData(const std::string& bytes, std::size_t i)
{
    while (i + 1 < bytes.size()) {
        if (byteAt(bytes, i) != 0xFF) {
            ++i;
            continue;
        }
        const unsigned char next = byteAt(bytes, i + 1);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            i += 2;
        } else if (next == 0xFF) {
            // Steps one byte only, as the second 0xFF may itself begin a marker.
            ++i;
        } else {
            return i;
        }
    }
    return bytes.size();
}

struct SplitJpeg
{
    std::string jfif; // the JFIF header segment, if any
    std::string rest; // everything kept after it, up to and including the end-of-image marker
};

std::optional<SplitJpeg> splitJpeg(const std::string& bytes)
{
    SplitJpeg split;
    std::size_t i = 2;
    bool first = true;
    while (i < bytes.size()) {
        if (byteAt(bytes, i) != 0xFF) {
            return std::nullopt;
        }
        if (i + 1 >= bytes.size()) {
            return std::nullopt;
        }
        const unsigned char marker = byteAt(bytes, i + 1);
        if (marker == 0xFF) {
            ++i; // fill byte
            continue;
        }
        if (marker == markerEoi) {
            // Ends the walk, so bytes after the end-of-image marker are not kept.
            split.rest.append("\xFF\xD9", 2);
            return split;
        }
        if (isStandalone(marker)) {
            split.rest.append(bytes, i, 2);
            i += 2;
            continue;
        }
        if (i + 4 > bytes.size()) {
            return std::nullopt;
        }
        const std::size_t length = (std::size_t(byteAt(bytes, i + 2)) << 8) | byteAt(bytes, i + 3);
        // The length counts its own two bytes but not the marker: FF E0 00 10 states 16, so the
        // payload has 14 bytes and the whole segment 18. A value below 2 would make length - 2
        // wrap around.
        if (length < 2 || i + 2 + length > bytes.size()) {
            return std::nullopt;
        }
        const std::string_view payload(bytes.data() + i + 4, length - 2);
        if (keepsSegment(marker, payload)) {
            // Only a JFIF header that is the first segment moves ahead of the new ones; a later
            // one keeps its place in rest.
            if (first && marker == markerApp0) {
                split.jfif.assign(bytes, i, 2 + length);
            } else {
                split.rest.append(bytes, i, 2 + length);
            }
        }
        first = false;
        i += 2 + length;
        // Coded data follows the scan header without a length. After it the walk resumes, since a
        // progressive file has further tables and scans.
        if (marker == markerSos) {
            const std::size_t end = skipEntropyData(bytes, i);
            split.rest.append(bytes, i, end - i);
            i = end;
        }
    }
    // A file cut short after its last scan: keep what there is, as decoders do.
    return split.rest.empty() ? std::nullopt : std::optional<SplitJpeg>(std::move(split));
}

} // namespace

bool isJpegData(const std::string& bytes)
{
    return bytes.size() >= 3 && byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == markerSoi &&
           byteAt(bytes, 2) == 0xFF;
}

std::string jpegSegment(unsigned char marker, const std::string& signature,
                        const std::string& payload)
{
    // The two length bytes count too, leaving 65,533 for signature and payload. Anything longer
    // gives an empty string, which replaceJpegMetadata appends without effect. A length of 308 is
    // stored as 01 34.
    const std::size_t length = 2 + signature.size() + payload.size();
    if (length > maxSegmentLength) {
        return {};
    }
    std::string segment;
    segment.reserve(2 + length);
    segment.push_back(static_cast<char>(0xFF));
    segment.push_back(static_cast<char>(marker));
    segment.push_back(static_cast<char>(length >> 8));
    segment.push_back(static_cast<char>(length & 0xFF));
    segment += signature;
    segment += payload;
    return segment;
}

std::string replaceJpegMetadata(const std::string& jpeg, const std::vector<std::string>& segments)
{
    if (!isJpegData(jpeg)) {
        return jpeg;
    }
    const std::optional<SplitJpeg> split = splitJpeg(jpeg);
    if (!split) {
        return jpeg;
    }
    std::string out("\xFF\xD8", 2);
    out += split->jfif;
    for (const std::string& segment : segments) {
        out += segment;
    }
    out += split->rest;
    return out;
}
