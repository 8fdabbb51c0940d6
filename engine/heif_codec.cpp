/*
 * Writes a picture as an AVIF or HEIC file in memory through libheif, and reads back the metadata
 * and the alpha channel of such files. For writing, the pixels become a libheif image that already
 * carries the colour profile; it is encoded into a context, EXIF and XMP are attached to the
 * encoded picture, and only then is the whole context serialised to a string. Both readers open
 * the bytes with a context of their own and start from the primary picture. Failures while writing
 * throw through one error check, while the readers answer a libheif error with empty fields or
 * samples.
 */
#include "engine/heif_codec.h"

#include "engine/failure_kind.h"

#include <Magick++.h>
#include <libheif/heif.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// These deleters hand each libheif object back to the library's own release call, so an early
// return or a throw from check() frees whatever was made up to that point.
struct ContextFree
{
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct ImageRelease
{
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct HandleRelease
{
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct EncoderRelease
{
    void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};

using Context = std::unique_ptr<heif_context, ContextFree>;
using Image = std::unique_ptr<heif_image, ImageRelease>;
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;
using Encoder = std::unique_ptr<heif_encoder, EncoderRelease>;

// The primary picture of a HEIF file read from bytes, which must outlive the context; null when
// the bytes are no HEIF file or have no primary picture.
Handle primaryHandle(const Context& context, std::string_view bytes)
{
    heif_image_handle* primary = nullptr;
    // The last condition runs only after a successful parse, so primary is set by the time it is
    // wrapped below.
    if (!context ||
        heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(),
                                                   nullptr)
                .code != heif_error_Ok ||
        heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) {
        return Handle();
    }
    return Handle(primary);
}

// Turns a libheif error code into a PictureError and does nothing on success. A failed allocation
// counts as TooLarge, an unsupported file type or feature as Unsupported, and the rest as Other.
void check(const heif_error& error, const std::string& path)
{
    if (error.code != heif_error_Ok) {
        const FailureKind kind = error.code == heif_error_Memory_allocation_error
                                     ? FailureKind::TooLarge
                                 : error.code == heif_error_Unsupported_filetype ||
                                         error.code == heif_error_Unsupported_feature
                                     ? FailureKind::Unsupported
                                     : FailureKind::Other;
        throw PictureError(kind, "cannot write \"" + path + "\": " + error.message);
    }
}

// The picture's samples as 8-bit sRGB, with alpha when it has any, in libheif's interleaved
// layout.
Image heifImage(const Magick::Image& picture, const std::string& path)
{
    // Works on a copy, because the colour conversion must not reach the caller's picture.
    Magick::Image rgb(picture);
    if (rgb.colorSpace() != Magick::sRGBColorspace) {
        rgb.colorSpace(Magick::sRGBColorspace);
    }
    // An alpha channel that is opaque everywhere would only cost the file a second picture.
    const bool alpha = picture.matte() && !picture.isOpaque();
    const std::size_t columns = rgb.columns();
    const std::size_t rows = rgb.rows();
    const int channels = alpha ? 4 : 3;
    // Rows are packed here without padding: 5 columns of RGB take exactly 15 bytes each.
    std::vector<std::uint8_t> samples(columns * rows * channels);
    rgb.write(0, 0, columns, rows, alpha ? "RGBA" : "RGB", Magick::CharPixel, samples.data());

    heif_image* made = nullptr;
    check(heif_image_create(static_cast<int>(columns), static_cast<int>(rows), heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            &made),
          path);
    // Ownership is taken before the next check(), which may throw.
    Image image(made);
    check(heif_image_add_plane(image.get(), heif_channel_interleaved, static_cast<int>(columns),
                               static_cast<int>(rows), 8),
          path);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    const std::size_t rowBytes = columns * channels;
    // libheif may pad its rows, so stride can exceed rowBytes and one copy of the whole block
    // would shear the picture. With 5 RGB columns and a stride of 16, row 2 is read from byte 30
    // of samples and written at byte 32 of the plane.
    for (std::size_t row = 0; row < rows; ++row) {
        std::memcpy(plane + row * static_cast<std::size_t>(stride), samples.data() + row * rowBytes,
                    rowBytes);
    }
    return image;
}

// The samples written are RGB: a profile of another colour space (a CMYK or grey source's) would
// make viewers misread them.
bool describesRgb(const std::string& icc)
{
    // An ICC header names its colour space in four characters at this offset, padded with a space
    // for RGB. A profile shorter than 20 bytes, an empty one included, is rejected before the
    // comparison.
    constexpr std::size_t colourSpaceAt = 16;
    return icc.size() >= colourSpaceAt + 4 && icc.compare(colourSpaceAt, 4, "RGB ") == 0;
}

// Called by heif_context_write(), with userdata being the string that encodeHeif() passes in. It
// appends, so the output stays whole even if it arrives in several pieces.
heif_error appendTo(heif_context*, const void* data, size_t size, void* userdata)
{
    static_cast<std::string*>(userdata)->append(static_cast<const char*>(data), size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

} // namespace

std::string encodeHeif(const Magick::Image& picture, bool avif, int quality,
                       const HeifMetadata& metadata, const std::string& path)
{
    Image image = heifImage(picture, path);
    // The profile belongs to the image, so it has to be set before encoding.
    if (describesRgb(metadata.icc)) {
        check(heif_image_set_raw_color_profile(image.get(), "prof", metadata.icc.data(),
                                               metadata.icc.size()),
              path);
    }
    Context context(heif_context_alloc());
    heif_encoder* madeEncoder = nullptr;
    check(heif_context_get_encoder_for_format(
              context.get(), avif ? heif_compression_AV1 : heif_compression_HEVC, &madeEncoder),
          path);
    Encoder encoder(madeEncoder);
    check(heif_encoder_set_lossy_quality(encoder.get(), quality), path);
    heif_image_handle* madeHandle = nullptr;
    check(
        heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, &madeHandle),
        path);
    // EXIF and XMP are attached to the encoded picture through this handle, so they can only
    // follow the encoding and must precede heif_context_write().
    Handle handle(madeHandle);
    // The EXIF is passed from its TIFF header on; libheif itself puts the offset field in front,
    // which readHeifMetadata() strips again.
    if (!metadata.exif.empty()) {
        check(heif_context_add_exif_metadata(context.get(), handle.get(), metadata.exif.data(),
                                             static_cast<int>(metadata.exif.size())),
              path);
    }
    if (!metadata.xmp.empty()) {
        check(heif_context_add_XMP_metadata(context.get(), handle.get(), metadata.xmp.data(),
                                            static_cast<int>(metadata.xmp.size())),
              path);
    }
    std::string bytes;
    heif_writer writer{1, appendTo};
    check(heif_context_write(context.get(), &writer, &bytes), path);
    return bytes;
}

HeifMetadata readHeifMetadata(std::string_view bytes)
{
    HeifMetadata metadata;
    Context context(heif_context_alloc());
    const Handle handle = primaryHandle(context, bytes);
    if (!handle) {
        return metadata;
    }
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle.get(), nullptr);
    // A count of zero or less gives an empty list, and the loop below does not run.
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count > 0 ? count : 0));
    heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), nullptr, ids.data(), count);
    for (const heif_item_id id : ids) {
        const std::string_view type = heif_image_handle_get_metadata_type(handle.get(), id);
        const std::string_view content =
            heif_image_handle_get_metadata_content_type(handle.get(), id);
        // A field takes a block only while it is empty, so the first usable one of each kind wins;
        // a block that cannot be read leaves the field open for a later one.
        std::string* field =
            type == "Exif" && metadata.exif.empty() ? &metadata.exif
            : type == "mime" && content == "application/rdf+xml" && metadata.xmp.empty()
                ? &metadata.xmp
                : nullptr;
        if (field == nullptr) {
            continue;
        }
        std::string data(heif_image_handle_get_metadata_size(handle.get(), id), '\0');
        if (heif_image_handle_get_metadata(handle.get(), id, data.data()).code != heif_error_Ok) {
            continue;
        }
        // An EXIF item starts with the offset of its TIFF header.
        constexpr std::size_t offsetBytes = 4;
        if (field == &metadata.exif) {
            // The big-endian offset counts from the end of its own four bytes. With 0, 0, 0, 6 in
            // front, 4 + 6 = 10 bytes go, which also removes a six-byte "Exif" prefix. The casts
            // keep bytes from 128 up from turning negative. Data too short for the field, or an
            // offset past the end, leaves the EXIF empty.
            const std::size_t offset =
                data.size() < offsetBytes
                    ? data.size()
                    : offsetBytes + (std::size_t(static_cast<unsigned char>(data[0])) << 24 |
                                     std::size_t(static_cast<unsigned char>(data[1])) << 16 |
                                     std::size_t(static_cast<unsigned char>(data[2])) << 8 |
                                     std::size_t(static_cast<unsigned char>(data[3])));
            data.erase(0, std::min(offset, data.size()));
        }
        *field = std::move(data);
    }
    if (heif_image_handle_get_color_profile_type(handle.get()) == heif_color_profile_type_prof) {
        // Read into a local string first, so a failed read leaves metadata.icc empty.
        std::string icc(heif_image_handle_get_raw_color_profile_size(handle.get()), '\0');
        if (heif_image_handle_get_raw_color_profile(handle.get(), icc.data()).code ==
            heif_error_Ok) {
            metadata.icc = std::move(icc);
        }
    }
    return metadata;
}

HeifAlpha readHeifAlpha(std::string_view bytes)
{
    HeifAlpha alpha;
    Context context(heif_context_alloc());
    const Handle handle = primaryHandle(context, bytes);
    if (!handle || !heif_image_handle_has_alpha_channel(handle.get())) {
        return alpha;
    }
    heif_image* decoded = nullptr;
    // Asking for interleaved RGBA gives 8-bit samples with alpha as every fourth byte, however the
    // file stores its planes.
    if (heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                          nullptr)
            .code != heif_error_Ok) {
        return alpha;
    }
    const Image image(decoded);
    const int columns = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int rows = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // Tested while the sizes are still signed: a negative one would become huge in the casts
    // below.
    if (plane == nullptr || columns <= 0 || rows <= 0) {
        return alpha;
    }
    alpha.columns = static_cast<std::size_t>(columns);
    alpha.rows = static_cast<std::size_t>(rows);
    alpha.samples.resize(alpha.columns * alpha.rows);
    for (std::size_t row = 0; row < alpha.rows; ++row) {
        const std::uint8_t* pixel = plane + row * static_cast<std::size_t>(stride);
        for (std::size_t column = 0; column < alpha.columns; ++column) {
            // Source rows advance by stride, the result has no padding. In a picture 5 columns
            // wide, the alpha of row 1, column 2 is byte 11 of that row and lands at index 7.
            alpha.samples[row * alpha.columns + column] = pixel[column * 4 + 3];
        }
    }
    return alpha;
}
