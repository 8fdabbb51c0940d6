/*
 * Turns the JPEG library's fatal errors into a longjmp; the cast from its manager works only while
 * that is JpegJumpErrors' first member.
 */
#include "engine/jpeg_jump_errors.h"

namespace {

[[noreturn]] void jumpOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegJumpErrors*>(info->err)->jump, 1);
}

void ignoreMessage(j_common_ptr) {}

} // namespace

jpeg_error_mgr* useJumpingErrors(JpegJumpErrors& errors)
{
    jpeg_error_mgr* manager = jpeg_std_error(&errors.manager);
    manager->error_exit = jumpOnError;
    manager->output_message = ignoreMessage;
    return manager;
}
