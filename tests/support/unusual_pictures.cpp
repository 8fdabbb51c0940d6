/*
 * Writes a fixed set of pictures with uncommon formats, contents or names, and lists what is
 * expected of each. A single table pairs every expectation with the function that makes its file.
 * cases() copies the expectations out of that table and write() runs its functions, so the list
 * and the files on disk agree in names and order. A new picture needs only a new entry in the
 * table.
 */
#include "tests/support/unusual_pictures.h"

#include "engine/png_chunks.h"
#include "tests/support/fixtures.h"

#include <Magick++.h>

#include <cctype>
#include <functional>

namespace unusualPictures {

namespace {

constexpr int width = 96;
constexpr int height = 64;

// The first part of the file only, as a download or a copy cut short leaves it.
void cutShort(const std::string& path, double kept)
{
    // The whole file is in memory before writeBytes empties it. kept is a share from 0 to 1, and
    // the size is rounded down: 1001 bytes at 0.6 leave 600.
    const std::string bytes = fixtures::readBytes(path);
    fixtures::writeBytes(path, bytes.substr(0, static_cast<std::size_t>(bytes.size() * kept)));
}

// Encodes in memory, so the format alone picks the encoder and the library never sees the path or
// its extension.
void writePicture(Magick::Image& image, const std::string& path, const std::string& format)
{
    image.magick(format);
    Magick::Blob blob;
    image.write(&blob);
    fixtures::writeBytes(path, std::string(static_cast<const char*>(blob.data()), blob.length()));
}

Magick::Image gradient()
{
    // The folder goes away on return, but the picture has been decoded from bytes in memory by
    // then and does not need the file.
    fixtures::TempDir scratch;
    fixtures::writeGradient(scratch.path() + "g.png", width, height);
    return fixtures::readImage(scratch.path() + "g.png");
}

// An EXIF block (big-endian TIFF) whose only entry is the orientation "turn right to view".
std::string exifTurnedRight()
{
    // The offset 8 counts from "MM" and leads to the entry count, 1. The entry is tag 0x0112, type
    // 3 (a 16-bit number), count 1 and value 6, padded to four bytes; the last four zeros say no
    // further directory follows. The explicit 32 keeps the zeros from ending the string.
    return std::string("Exif\0\0MM\0\x2A\0\0\0\x08"
                       "\0\x01"
                       "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"
                       "\0\0\0\0",
                       32);
}

std::string bigEndian(std::uint32_t value)
{
    // Each cast keeps the low 8 bits of the shifted value: 100000 is 0x000186A0 and gives the
    // bytes 00 01 86 A0.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

// make receives the full path and must create the file exactly there, since expected.name is its
// last part.
struct Maker
{
    Case expected;
    std::function<void(const std::string& path)> make;
};

const std::vector<Maker>& makers()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const std::vector<Maker> list{
        {{"truncated.jpg", FailureKind::Incomplete, false},
         [](const std::string& p) {
             fixtures::writeJpeg(p, width * 4, height * 4, 90);
             cutShort(p, 0.6);
         }},
        {{"truncated.png", FailureKind::Incomplete, false},
         [](const std::string& p) {
             // Noise hardly compresses, so the file is near 96 * 64 * 3 = 18432 bytes and the cut
             // falls in the pixel data, well past the header.
             fixtures::writeNoise(p, width, height);
             cutShort(p, 0.6);
         }},
        {{"cmyk.jpg", std::nullopt, false},
         [](const std::string& p) {
             Magick::Image image = gradient();
             // Converts the pixels as well, so the JPEG is stored with four ink channels.
             image.colorSpace(Magick::CMYKColorspace);
             writePicture(image, p, "jpeg");
         }},
        {{"turned-right.jpg", std::nullopt, false},
         [](const std::string& p) {
             Magick::Image image = gradient();
             const std::string exif = exifTurnedRight();
             // Only the tag says the picture is turned; the stored pixels stay as gradient() made
             // them.
             image.profile("EXIF", Magick::Blob(exif.data(), exif.size()));
             writePicture(image, p, "jpeg");
         }},
        {{"deep-16-bit.png", std::nullopt, false},
         [](const std::string& p) { fixtures::writeGradient(p, width, height, false, "png48"); }},
        {{"grey-alpha.png", std::nullopt, false},
         [](const std::string& p) {
             fixtures::writeGradient(p, width, height, true);
             Magick::Image image = fixtures::readImage(p);
             image.type(Magick::GrayscaleMatteType);
             // Colour type 4 is grey with alpha. Asking for it by number keeps the encoder from
             // choosing another type that suits the pixels.
             image.defineValue("png", "color-type", "4");
             writePicture(image, p, "png");
         }},
        {{"linear-gamma.png", std::nullopt, false},
         [](const std::string& p) {
             fixtures::writeGradient(p, width, height);
             // gAMA stores the gamma times 100000, so this value means 1.0. The file is read
             // before writeBytes opens it for writing, so one path can serve for both.
             fixtures::writeBytes(
                 p, replacePngMetadata(fixtures::readBytes(p), {{"gAMA", bigEndian(100000)}}));
         }},
        {{"still.gif", std::nullopt, false},
         [](const std::string& p) { fixtures::writeAnimation(p, 1, "gif"); }},
        {{"animated.gif", std::nullopt, true},
         [](const std::string& p) { fixtures::writeAnimation(p, 3, "gif"); }},
        {{"animated.webp", std::nullopt, true},
         [](const std::string& p) { fixtures::writeAnimation(p, 4, "webp"); }},
        {{"photo.heic", std::nullopt, false},
         [](const std::string& p) { fixtures::writeGradient(p, width, height, false, "heic"); }},
        {{"photo.avif", std::nullopt, false},
         [](const std::string& p) { fixtures::writeGradient(p, width, height, false, "avif"); }},
        {{"clear-screen\x1b[2J.jpg", std::nullopt, false},
         [](const std::string& p) { fixtures::writeJpeg(p, width, height, 90); }},
        {{"two\nlines.png", std::nullopt, false},
         [](const std::string& p) { fixtures::writeGradient(p, width, height); }},
    };
    return list;
}

} // namespace

const std::vector<Case>& cases()
{
    static const std::vector<Case> list = [] {
        std::vector<Case> expected;
        for (const Maker& maker : makers())
            expected.push_back(maker.expected);
        return expected;
    }();
    return list;
}

// folder must exist and end in "/", because the names are appended to it directly. Files already
// there under these names are replaced.
void write(const std::string& folder)
{
    for (const Maker& maker : makers())
        maker.make(folder + maker.expected.name);
}

// Turns "two\nlines.png" into "two_lines_png". Names that differ only in such characters get the
// same label.
std::string label(const std::string& name)
{
    std::string text = name;
    for (char& c : text) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return text;
}

} // namespace unusualPictures
