#pragma once

#include <string>

/// Reads text that is nothing but a whole number from low to high into number; false, leaving
/// number as it was, for anything else.
bool parseWholeNumber(const std::string& text, int low, int high, int& number);
