/*
 * Settles an output's format from the source name's extension, and tells from leading bytes
 * whether content is already of a given kind. itemForFormat() lowercases the extension, maps it
 * through outputExtension() and rebuilds the output name around the result. isLibraryOutput() then
 * sorts such a name by its extension alone, while holdsFormatOf() looks at the content and takes
 * the extension only as the kind to test for.
 */
#include "engine/output_format.h"

#include "core/text_utils.h"

#include <array>
#include <string_view>

namespace {

// Formats a source keeps under OutputFormat::Keep besides PNG and JPEG: those the image library
// writes here as the same kind of file, with no external program. Others become JPEG.
constexpr std::array<std::string_view, 7> keptFormats{"gif",  "bmp",  "tif", "tiff",
                                                      "webp", "avif", "heic"};

bool isJpegExtension(const std::string& extension)
{
    return extension == "jpg" || extension == "jpeg" || extension == "jpe" || extension == "jfif" ||
           extension == "jif";
}

bool isKept(const std::string& extension)
{
    for (const std::string_view kept : keptFormats) {
        if (extension == kept) {
            return true;
        }
    }
    return false;
}

// Expects a lowercase extension. Under Keep, "webp" comes back as it is, while "jpeg" or an
// unknown one falls through to the Auto rule and gives "jpg".
std::string outputExtension(const std::string& extension, OutputFormat format)
{
    switch (format) {
    case OutputFormat::Jpeg:
        return "jpg";
    case OutputFormat::Webp:
        return "webp";
    case OutputFormat::Avif:
        return "avif";
    case OutputFormat::Keep:
        if (isKept(extension)) {
            return extension;
        }
        [[fallthrough]];
    case OutputFormat::Auto:
        break;
    }
    return extension == "png" ? "png" : "jpg";
}

// The size test has to come first: substr() throws when at lies past the end, as for an empty file
// probed at 8.
bool startsWith(std::string_view bytes, std::size_t at, std::string_view text)
{
    return bytes.size() >= at + text.size() && bytes.substr(at, text.size()) == text;
}

} // namespace

PictureItem itemForFormat(const PictureItem& item, OutputFormat format)
{
    PictureItem fitted = item;
    // An unsupported item keeps the outputName and isPng it came with.
    if (!item.isSupported) {
        return fitted;
    }
    const std::string rawExtension = extensionOf(item.fileName);
    const std::string extension = asciiLower(rawExtension);
    const std::string written = outputExtension(extension, format);
    // The cut uses the extension's length as spelled in the name, so "A.PNG" under Webp becomes
    // "A.webp".
    fitted.outputName =
        item.fileName.substr(0, item.fileName.size() - rawExtension.size()) + written;
    fitted.isPng = extension == "png" && written == "png" ? 1 : 0;
    return fitted;
}

bool isLibraryOutput(const std::string& outputName)
{
    const std::string extension = asciiLower(extensionOf(outputName));
    // Whatever is neither PNG nor JPEG counts, an unknown extension included.
    return extension != "png" && !isJpegExtension(extension);
}

bool holdsFormatOf(const std::string& bytes, const std::string& extension)
{
    const std::string_view data(bytes);
    const std::string kind = asciiLower(extension);
    if (kind == "gif") {
        return startsWith(data, 0, "GIF87a") || startsWith(data, 0, "GIF89a");
    }
    if (kind == "bmp") {
        return startsWith(data, 0, "BM");
    }
    if (kind == "tif" || kind == "tiff") {
        // The explicit length of 4 keeps the zero byte in the signature; a view made from the bare
        // literal would stop before it.
        return startsWith(data, 0, std::string_view("II*\0", 4)) ||
               startsWith(data, 0, std::string_view("MM\0*", 4));
    }
    if (kind == "webp") {
        // Bytes 4 to 7 hold the RIFF size, which differs from file to file, so they are skipped.
        return startsWith(data, 0, "RIFF") && startsWith(data, 8, "WEBP");
    }
    if (kind == "avif" || kind == "heic") {
        // An ISO media file whose major brand names the format.
        return startsWith(data, 4, "ftyp") &&
               (kind == "avif" ? startsWith(data, 8, "avif")
                               : startsWith(data, 8, "heic") || startsWith(data, 8, "heix"));
    }
    return false;
}
