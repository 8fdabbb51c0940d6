#include "engine/jpeg_region.h"

#include "engine/photo_metadata.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

// The widest block a JPEG's colour can be subsampled over.
constexpr std::size_t cropMargin = 32;

// The library reports a fatal error by calling error_exit, which must not return; it jumps back
// to the decoding step that was running. The steps below hold nothing that needs unwinding, and
// everything they fill belongs to their caller.
struct JumpingErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->jump, 1);
}

void ignoreMessage(j_common_ptr) {}

class Decompressor
{
public:
    explicit Decompressor(const std::string& bytes)
    {
        m_info.err = jpeg_std_error(&m_errors.manager);
        m_errors.manager.error_exit = jumpOnError;
        m_errors.manager.output_message = ignoreMessage;
        jpeg_create_decompress(&m_info);
        jpeg_mem_src(&m_info, reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<unsigned long>(bytes.size()));
    }
    ~Decompressor() { jpeg_destroy_decompress(&m_info); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    bool readHeader(bool keepExif = false)
    {
        if (setjmp(m_errors.jump)) {
            return false;
        }
        if (keepExif) {
            jpeg_save_markers(&m_info, JPEG_APP0 + 1, 0xFFFF);
        }
        return jpeg_read_header(&m_info, TRUE) == JPEG_HEADER_OK;
    }

    /// The orientation the EXIF segment states, once readHeader(true) has kept it.
    int orientation() const
    {
        static constexpr char signature[] = "Exif\0";
        for (jpeg_saved_marker_ptr marker = m_info.marker_list; marker != nullptr;
             marker = marker->next) {
            if (marker->marker == JPEG_APP0 + 1 && marker->data_length > sizeof signature &&
                std::memcmp(marker->data, signature, sizeof signature) == 0) {
                return exifOrientation(
                    std::string(reinterpret_cast<const char*>(marker->data) + sizeof signature,
                                marker->data_length - sizeof signature));
            }
        }
        return 0;
    }

    /// Reads the region's rows into out (region.columns x region.rows RGBA), one picture row at a
    /// time through rowBuffer (image_width RGBA pixels).
    bool readRegion(const PixelRegion& region, std::uint8_t* out, std::uint8_t* rowBuffer)
    {
        if (setjmp(m_errors.jump)) {
            return false;
        }
        m_info.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&m_info);
        // Upsampled colour at the edge of a crop is made from that edge alone, so the crop keeps
        // a block of the picture on either side of the region; widened to whole blocks, it
        // starts (region.left - xOffset) pixels before the region.
        const std::size_t left = region.left > cropMargin ? region.left - cropMargin : 0;
        const std::size_t right =
            std::min<std::size_t>(region.left + region.columns + cropMargin, m_info.image_width);
        JDIMENSION xOffset = static_cast<JDIMENSION>(left);
        JDIMENSION width = static_cast<JDIMENSION>(right - left);
        jpeg_crop_scanline(&m_info, &xOffset, &width);
        if (region.top > 0 &&
            jpeg_skip_scanlines(&m_info, static_cast<JDIMENSION>(region.top)) != region.top) {
            return false;
        }
        const std::size_t skip = (region.left - xOffset) * 4;
        const std::size_t rowBytes = region.columns * 4;
        for (std::size_t row = 0; row < region.rows; ++row) {
            JSAMPROW line = rowBuffer;
            if (jpeg_read_scanlines(&m_info, &line, 1) != 1) {
                return false;
            }
            std::memcpy(out + row * rowBytes, rowBuffer + skip, rowBytes);
        }
        // The rows below the region are never decoded.
        jpeg_abort_decompress(&m_info);
        return true;
    }

    /// Reads the whole picture's luma into out (image_width x image_height values), one row at a
    /// time through rowBuffer (image_width bytes). The JPEG library leaves the colour components
    /// undecoded.
    bool readLuma(float* out, std::uint8_t* rowBuffer)
    {
        if (setjmp(m_errors.jump)) {
            return false;
        }
        m_info.out_color_space = JCS_GRAYSCALE;
        jpeg_start_decompress(&m_info);
        const std::size_t width = m_info.output_width;
        for (std::size_t row = 0; row < m_info.output_height; ++row) {
            JSAMPROW line = rowBuffer;
            if (jpeg_read_scanlines(&m_info, &line, 1) != 1) {
                return false;
            }
            std::copy(rowBuffer, rowBuffer + width, out + row * width);
        }
        jpeg_finish_decompress(&m_info);
        return true;
    }

    const jpeg_decompress_struct& info() const { return m_info; }

private:
    jpeg_decompress_struct m_info{};
    JumpingErrors m_errors{};
};

bool handled(const jpeg_decompress_struct& info)
{
    const J_COLOR_SPACE space = info.jpeg_color_space;
    return space == JCS_YCbCr || space == JCS_GRAYSCALE || space == JCS_RGB;
}

} // namespace

std::optional<JpegLayout> readJpegLayout(const std::string& bytes)
{
    Decompressor decompressor(bytes);
    if (!decompressor.readHeader(true) || !handled(decompressor.info())) {
        return std::nullopt;
    }
    const jpeg_decompress_struct& info = decompressor.info();
    return JpegLayout{info.image_width, info.image_height, info.progressive_mode != 0,
                      decompressor.orientation()};
}

std::optional<PicturePixels> decodeJpegRegion(const std::string& bytes, PixelRegion region)
{
    Decompressor decompressor(bytes);
    if (!decompressor.readHeader() || !handled(decompressor.info())) {
        return std::nullopt;
    }
    const jpeg_decompress_struct& info = decompressor.info();
    const std::size_t width = info.image_width;
    const std::size_t height = info.image_height;
    region.left = std::min(region.left, width);
    region.top = std::min(region.top, height);
    region.columns = std::min(region.columns, width - region.left);
    region.rows = std::min(region.rows, height - region.top);
    PicturePixels pixels;
    if (region.columns == 0 || region.rows == 0) {
        return pixels;
    }
    pixels.columns = region.columns;
    pixels.rows = region.rows;
    pixels.rgba.resize(region.columns * region.rows * 4);
    std::vector<std::uint8_t> rowBuffer(width * 4);
    if (!decompressor.readRegion(region, pixels.rgba.data(), rowBuffer.data())) {
        return std::nullopt;
    }
    return pixels;
}

std::optional<Plane> decodeJpegLuma(const std::string& bytes)
{
    Decompressor decompressor(bytes);
    if (!decompressor.readHeader() || !handled(decompressor.info())) {
        return std::nullopt;
    }
    Plane plane;
    plane.width = decompressor.info().image_width;
    plane.height = decompressor.info().image_height;
    plane.values.resize(plane.width * plane.height);
    std::vector<std::uint8_t> rowBuffer(plane.width);
    if (!decompressor.readLuma(plane.values.data(), rowBuffer.data())) {
        return std::nullopt;
    }
    return plane;
}
