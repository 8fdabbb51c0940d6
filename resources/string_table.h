#pragma once

#include <string>
#include <string_view>

/// The named string `name` of the program's string table (UTF-8); empty when there is none.
std::string uiString(std::string_view name);
