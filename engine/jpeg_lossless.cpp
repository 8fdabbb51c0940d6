#include "engine/jpeg_lossless.h"

#include "engine/jpeg_jump_errors.h"
#include "engine/jpeg_scan_writer.h"

#include <stdexcept>

namespace {

// Holds no object with a destructor: the library's errors jump back into it. A file the library
// had to warn about (corrupt or missing data) counts as damaged: coding it again would keep
// the damage under a new file's name.
jvirt_barray_ptr* readCoefficients(jpeg_decompress_struct& info, JpegJumpErrors& errors,
                                   const std::string& bytes)
{
    if (setjmp(errors.jump)) {
        return nullptr;
    }
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    for (int marker = JPEG_APP0; marker <= JPEG_APP0 + 15; ++marker) {
        jpeg_save_markers(&info, marker, 0xFFFF);
    }
    jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        return nullptr;
    }
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
    return errors.manager.num_warnings == 0 ? arrays : nullptr;
}

} // namespace

std::string recodeJpegLosslessly(const std::string& jpegBytes)
{
    if (jpegBytes.empty()) {
        throw std::runtime_error("the JPEG is empty");
    }
    JpegJumpErrors errors;
    jpeg_decompress_struct info;
    info.err = useJumpingErrors(errors);
    jpeg_create_decompress(&info);
    struct Destroy
    {
        jpeg_decompress_struct* info;
        ~Destroy() { jpeg_destroy_decompress(info); }
    } destroy{&info};
    jvirt_barray_ptr* arrays = readCoefficients(info, errors, jpegBytes);
    if (arrays == nullptr) {
        throw std::runtime_error("the JPEG is damaged");
    }
    JpegCoefficientSet set;
    set.arrays = arrays;
    set.source = &info;
    return writeSmallestJpeg(set);
}
