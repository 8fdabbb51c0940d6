#pragma once

#include <string>
#include <string_view>

enum class HexCase
{
    Lower,
    Upper
};

/// MD5 (RFC 1321) of the bytes of `data` as 32 hexadecimal digits; empty if the digest
/// is unavailable (for example when the crypto library refuses MD5).
std::string md5Hex(std::string_view data, HexCase hexCase);
