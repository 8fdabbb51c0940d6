// The mark is read back from every kind of file that holds one, from the file's structure alone.
#include "engine/compression_mark.h"
#include "engine/heif_codec.h"
#include "engine/png_chunks.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

Magick::Image smallPicture()
{
    Magick::Image image(Magick::Geometry(24, 16), Magick::Color("orange"));
    // Library warnings are then no longer thrown as exceptions, while real errors still are.
    image.quiet(true);
    return image;
}

std::string encoded(Magick::Image image, const std::string& format)
{
    // The image is a by-value copy, so choosing a format here leaves the caller's picture alone.
    image.magick(format);
    Magick::Blob blob;
    image.write(&blob);
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}

std::string withComment(const std::string& format, const std::string& comment,
                        Magick::EndianType endian = Magick::LSBEndian)
{
    Magick::Image image = smallPicture();
    image.comment(comment);
    // This matters to formats that allow either byte order, which is how the two TIFF cases
    // differ.
    image.endian(endian);
    return encoded(image, format);
}

std::string heif(bool avif, const std::string& xmp)
{
    return encodeHeif(smallPicture(), avif, 50, HeifMetadata{.exif = {}, .icc = {}, .xmp = xmp},
                      "test");
}

std::string cut(std::string bytes, std::size_t keep)
{
    // Expects keep to be no more than the current size, because resize would otherwise pad with
    // zero bytes instead of cutting.
    bytes.resize(keep);
    return bytes;
}

std::string pngWithMark()
{
    // "Software" has 8 letters and the ninth byte is the NUL that separates keyword from text in a
    // tEXt chunk, so the length must be given for it to survive.
    return replacePngMetadata(
        encoded(smallPicture(), "png"),
        {PngChunk{"tEXt", std::string("Software\0", 9) + compressionMark(5)}});
}

struct MarkReadCase
{
    const char* name;
    // Called from the test body, so a picture is encoded when its case runs, not while cases are
    // registered.
    std::function<std::string()> make;
    bool marked;
};

// GoogleTest finds this overload by argument type and shows the case name in failures instead of a
// dump of the struct's bytes.
void PrintTo(const MarkReadCase& read, std::ostream* out)
{
    *out << read.name;
}

class MarkReadTest : public testing::TestWithParam<MarkReadCase>
{
};

TEST_P(MarkReadTest, FindsTheMarkWhereTheFormatKeepsIt)
{
    EXPECT_EQ(carriesCompressionMark(GetParam().make()), GetParam().marked);
}

const std::string mark = compressionMark(5);

// The false cases show that a comment, description or XMP packet is not enough without the mark's
// own text. For gifCutInItsHeader, a GIF's signature and screen descriptor take 6 + 7 = 13 bytes,
// so keeping 12 ends the file one byte before they are complete.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkReadTest,
    testing::Values(
        MarkReadCase{"gifComment", [] { return withComment("gif", mark); }, true},
        MarkReadCase{"gifOtherComment", [] { return withComment("gif", "holiday"); }, false},
        MarkReadCase{"gifCutInItsHeader", [] { return cut(withComment("gif", mark), 12); }, false},
        MarkReadCase{"tiffLittleEndian", [] { return withComment("tiff", mark); }, true},
        MarkReadCase{"tiffBigEndian", [] { return withComment("tiff", mark, Magick::MSBEndian); },
                     true},
        MarkReadCase{"tiffOtherDescription", [] { return withComment("tiff", "holiday"); }, false},
        MarkReadCase{"tiffDirectoryPastTheEnd",
                     [] {
                         std::string bytes = withComment("tiff", mark);
                         // Bytes 4 to 7 of a TIFF hold the offset of its first directory. Read as
                         // little-endian, which withComment uses by default, these give
                         // 0x7FFFFFFF, far beyond the end of the data.
                         bytes.replace(4, 4, "\xFF\xFF\xFF\x7F");
                         return bytes;
                     },
                     false},
        MarkReadCase{"tiffCutBeforeTheText",
                     [] {
                         const std::string bytes = withComment("tiff", mark);
                         // Keeps just the first four characters of the mark, so the directory may
                         // still point at a text that is no longer complete.
                         return cut(bytes, bytes.find(mark) + 4);
                     },
                     false},
        MarkReadCase{"webpOldXmpChunkName",
                     [] {
                         Magick::Image image = smallPicture();
                         const std::string xmp = markedXmp({}, 5);
                         image.profile("XMP", Magick::Blob(xmp.data(), xmp.size()));
                         return encoded(image, "webp");
                     },
                     true},
        MarkReadCase{"avifXmp", [] { return heif(true, markedXmp({}, 5)); }, true},
        MarkReadCase{"avifNoXmp", [] { return heif(true, {}); }, false},
        MarkReadCase{"avifOtherXmp",
                     [] {
                         std::string xmp = markedXmp({}, 5);
                         // Three characters replace three, so the packet keeps its length and
                         // structure and differs from the marked one in the mark alone.
                         xmp.replace(xmp.find(mark), 3, "Xyz");
                         return heif(true, xmp);
                     },
                     false},
        MarkReadCase{"avifCutShort", [] { return cut(heif(true, markedXmp({}, 5)), 40); }, false},
        MarkReadCase{"heicXmp", [] { return heif(false, markedXmp({}, 5)); }, true},
        MarkReadCase{"pngSoftwareText", [] { return pngWithMark(); }, true},
        MarkReadCase{"pngSoftwareTextWithBadCrc",
                     [] {
                         // The mark's text stays whole, so a plain search of the bytes would still
                         // find it; the expected false depends on the checksum being verified.
                         std::string bytes = pngWithMark();
                         const std::size_t text = bytes.find(mark);
                         // The chunk's CRC follows its text; flipping one of its bits damages it.
                         bytes[text + mark.size()] ^= 0x01;
                         return bytes;
                     },
                     false},
        MarkReadCase{"bmpHasNoPlaceForIt", [] { return withComment("bmp", mark); }, false}),
    [](const testing::TestParamInfo<MarkReadCase>& info) { return std::string(info.param.name); });

} // namespace
