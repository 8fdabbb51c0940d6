/*
 * Relies on std::from_chars, which takes no leading space or plus sign and reports overflow;
 * leftover characters fail through ptr.
 */
#include "app/cli/whole_number.h"

#include <charconv>

bool parseWholeNumber(const std::string& text, int low, int high, int& number)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) {
        return false;
    }
    number = value;
    return true;
}
