#pragma once

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>

/// The JPEG library reports a fatal error by calling error_exit, which must not return: with
/// these errors it jumps to `jump`, set by the one narrow function that called the library and
/// holds no object with a destructor. Warnings are counted (manager.num_warnings), not printed.
struct JpegJumpErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

/// Makes errors the error handler of a compressor or decompressor about to be created.
jpeg_error_mgr* useJumpingErrors(JpegJumpErrors& errors);
