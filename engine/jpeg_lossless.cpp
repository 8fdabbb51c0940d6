#include "engine/jpeg_lossless.h"

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void raiseError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void ignoreMessage(j_common_ptr, int) {}

struct FreeDeleter
{
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};

// The two codec objects of one re-coding, destroyed together however it ends.
struct Codecs
{
    jpeg_decompress_struct source{};
    jpeg_compress_struct output{};
    bool sourceMade = false;
    bool outputMade = false;
    ~Codecs()
    {
        if (outputMade) {
            jpeg_destroy_compress(&output);
        }
        if (sourceMade) {
            jpeg_destroy_decompress(&source);
        }
    }
};

} // namespace

std::string recodeJpegLosslessly(const std::string& jpegBytes)
{
    ErrorManager errors{};
    Codecs codecs;
    unsigned char* outBuffer = nullptr;
    unsigned long outSize = 0;
    std::unique_ptr<unsigned char, FreeDeleter> owned;
    jpeg_std_error(&errors.base);
    errors.base.error_exit = raiseError;
    errors.base.emit_message = ignoreMessage;
    codecs.source.err = &errors.base;
    codecs.output.err = &errors.base;
    if (setjmp(errors.jump) != 0) {
        owned.reset(outBuffer);
        throw std::runtime_error(std::string("damaged JPEG: ") + errors.message);
    }
    jpeg_create_decompress(&codecs.source);
    codecs.sourceMade = true;
    jpeg_create_compress(&codecs.output);
    codecs.outputMade = true;
    jpeg_mem_src(&codecs.source, reinterpret_cast<const unsigned char*>(jpegBytes.data()),
                 static_cast<unsigned long>(jpegBytes.size()));
    jpeg_save_markers(&codecs.source, JPEG_COM, 0xffff);
    for (int marker = 0; marker < 16; ++marker) {
        jpeg_save_markers(&codecs.source, JPEG_APP0 + marker, 0xffff);
    }
    jpeg_read_header(&codecs.source, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&codecs.source);
    jpeg_copy_critical_parameters(&codecs.source, &codecs.output);
    codecs.output.optimize_coding = TRUE;
    jpeg_simple_progression(&codecs.output);
    jpeg_mem_dest(&codecs.output, &outBuffer, &outSize);
    // The source's own JFIF and Adobe segments are copied with the others below.
    codecs.output.write_JFIF_header = FALSE;
    codecs.output.write_Adobe_marker = FALSE;
    jpeg_write_coefficients(&codecs.output, coefficients);
    for (jpeg_saved_marker_ptr marker = codecs.source.marker_list; marker != nullptr;
         marker = marker->next) {
        jpeg_write_marker(&codecs.output, marker->marker, marker->data, marker->data_length);
    }
    jpeg_finish_compress(&codecs.output);
    jpeg_finish_decompress(&codecs.source);
    owned.reset(outBuffer);
    return std::string(reinterpret_cast<const char*>(outBuffer), outSize);
}
