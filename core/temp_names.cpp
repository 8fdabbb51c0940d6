/*
 * Turns one shared atomic counter into names, so threads calling together get different ones.
 */
#include "core/temp_names.h"

std::atomic<std::uint64_t> tempNameCounter{0};

std::string nextTempName()
{
    return std::to_string(tempNameCounter.fetch_add(1));
}
