/*
 * Hashes a byte range with OpenSSL's one-call digest and spells the 16 result bytes as hex, high
 * half first, so the byte 0x0A becomes "0a" or "0A".
 */
#include "core/md5.h"

#include <openssl/evp.h>

#include <array>

std::string md5Hex(std::string_view data, HexCase hexCase)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
        length != 16) {
        return {};
    }
    const char* digits = hexCase == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 0x0F];
    }
    return text;
}
