#include "engine/compression_mark.h"

#include "engine/jpeg_segments.h"
#include "engine/picture_io.h"
#include "engine/png_chunks.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view markPrefix = "BrvPicCompressor level ";
constexpr std::string_view pngKeyword("Software\0", 9);
constexpr std::string_view xmpProperty = "brv:madeBy=\"";

unsigned char byteAt(std::string_view bytes, std::size_t i)
{
    return static_cast<unsigned char>(bytes[i]);
}

// Comments come before the picture data, so the walk ends at the first scan.
bool jpegCarriesMark(std::string_view bytes)
{
    std::size_t i = 2;
    while (i + 4 <= bytes.size() && byteAt(bytes, i) == 0xFF) {
        const unsigned char marker = byteAt(bytes, i + 1);
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) {
            return false;
        }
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

bool webpCarriesMark(std::string_view bytes)
{
    std::size_t i = 12;
    while (i + 8 <= bytes.size()) {
        const std::size_t size = littleEndian(bytes, i + 4);
        if (size > bytes.size() - i - 8) {
            return false;
        }
        // The image library here names the chunk "XMP\0" instead of "XMP ".
        const std::string_view type = bytes.substr(i, 4);
        if (type == "XMP " || type == std::string_view("XMP\0", 4)) {
            const std::string_view xmp = bytes.substr(i + 8, size);
            const std::size_t at = xmp.find(xmpProperty);
            return at != std::string_view::npos &&
                   xmp.substr(at + xmpProperty.size()).starts_with(markPrefix);
        }
        i += 8 + size + (size & 1);
    }
    return false;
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
    const std::size_t end = sourceXmp.rfind("</rdf:RDF>");
    if (end != std::string::npos) {
        return sourceXmp.substr(0, end) + description + sourceXmp.substr(end);
    }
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
    return false;
}

bool fileCarriesCompressionMark(const std::string& path)
{
    try {
        return carriesCompressionMark(readRegularFile(path));
    } catch (const std::exception&) {
        return false;
    }
}
