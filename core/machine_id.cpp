/*
 * Derives a machine identifier from the processor's CPUID words and the first disk serial found in
 * sysfs. The serial files are listed in a fixed order, the chosen one is read and decoded, and
 * both strings are hashed with MD5 between a prefix and a suffix set by the build. A part that
 * cannot be had becomes an empty string, so an identifier still comes out; only a failed digest
 * leaves it empty. The order of the parts and the decoding steps feed the hash, so changing them
 * can give a known machine a new identifier.
 */
#include "core/machine_id.h"

#include "core/md5.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#ifndef BRV_MACHINE_ID_PREFIX
#error "BRV_MACHINE_ID_PREFIX must be set by the build"
#endif
#ifndef BRV_MACHINE_ID_SUFFIX
#error "BRV_MACHINE_ID_SUFFIX must be set by the build"
#endif

namespace fs = std::filesystem;

namespace {

constexpr size_t maxSerialLength = 255;

// Character classes of the C locale, independent of the process locale.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isPrintable(unsigned char c)
{
    return c >= 0x20 && c <= 0x7E;
}

bool isAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

/// Some drives report their serial as hex digits of the text; whitespace counts as "0".
/// Succeeds only when every character is a hex digit and every byte is 0 or printable.
bool decodeHexSerial(std::string_view raw, std::string& bytes)
{
    bytes.clear();
    // The first digit of a pair waits here; -1 means a new pair starts. "4142" gives the bytes
    // 0x41 and 0x42, that is "AB", and an odd digit at the end is dropped.
    int high = -1;
    for (char c : raw) {
        const int digit = isSpace(c) ? 0 : hexValue(c);
        if (digit < 0) {
            return false;
        }
        if (high < 0) {
            high = digit;
            continue;
        }
        const auto byte = static_cast<unsigned char>(high * 16 + digit);
        if (byte != 0 && !isPrintable(byte)) {
            return false;
        }
        bytes += static_cast<char>(byte);
        high = -1;
    }
    // The decoded text ends at its first zero byte, as a C string would.
    bytes.resize(std::min(bytes.find('\0'), bytes.size()));
    return true;
}

std::string hex8(uint32_t value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(8, '0');
    // Fills from the right, lowest four bits first, and keeps the leading zeros: 0x1F becomes
    // "0000001F".
    for (int i = 7; i >= 0; --i, value >>= 4) {
        text[i] = digits[value & 0x0F];
    }
    return text;
}

std::string readSerialFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // sysfs ends the attribute with a line break the drive never reported.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

std::vector<fs::path> sortedEntries(const fs::path& folder)
{
    std::vector<fs::path> entries;
    std::error_code error;
    // An error ends the loop and keeps the entries found so far; a missing folder gives an empty
    // list.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(it->path());
    }
    // Directory order is unspecified, and the disk index depends on this order, so it has to be
    // fixed here.
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool isFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

} // namespace

std::string GetCpuIdString()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0;
    unsigned int ebx = 0;
    unsigned int ecx = 0;
    unsigned int edx = 0;
    __cpuid(1, eax, ebx, ecx, edx);
    std::string text = hex8(edx) + hex8(eax);
    __cpuid(3, eax, ebx, ecx, edx);
    return text + hex8(edx) + hex8(ecx);
#else
    return {};
#endif
}

std::string DecodeDiskSerial(std::string_view raw)
{
    std::string text;
    // Hex is tried first, and a failed try may leave some bytes in text, which the raw serial then
    // replaces. "1234" would decode to the unprintable 0x12, so it is taken as plain text.
    if (!decodeHexSerial(raw, text)) {
        if (!std::all_of(raw.begin(), raw.end(),
                         [](char c) { return isPrintable(static_cast<unsigned char>(c)); })) {
            return {};
        }
        text = std::string(raw);
    }
    // Done for both forms, and before trimming, since removing a leading space first would shift
    // the pairs. "42414443" decodes to "BADC" and becomes "ABCD"; the last character of an odd
    // length stays in place.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        std::swap(text[i], text[i + 1]);
    }
    const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    // In a text of whitespace alone, first is at the end and last at the beginning, so the
    // comparison yields an empty string.
    text = first < last ? std::string(first, last) : std::string();
    if (text.empty() || !isAlnum(text.front())) {
        return {};
    }
    text.resize(std::min(text.size(), maxSerialLength));
    return text;
}

std::vector<std::string> FindDiskSerialFiles(const std::string& sysRoot)
{
    std::vector<std::string> files;
    std::set<fs::path> seen;
    // Files are compared by canonical path, because a controller's serial can be reached through
    // both block and class/nvme. The list keeps the path as it was reached; one that cannot be
    // resolved is left out.
    auto add = [&](const fs::path& file) {
        std::error_code error;
        const fs::path identity = fs::canonical(file, error);
        if (!error && seen.insert(identity).second) {
            files.push_back(file.string());
        }
    };
    for (const fs::path& disk : sortedEntries(fs::path(sysRoot) / "block")) {
        if (isFile(disk / "device" / "serial")) {
            add(disk / "device" / "serial");
        } else if (isFile(disk / "serial")) {
            add(disk / "serial");
        }
    }
    for (const fs::path& controller : sortedEntries(fs::path(sysRoot) / "class" / "nvme")) {
        if (isFile(controller / "serial")) {
            add(controller / "serial");
        }
    }
    return files;
}

std::string GetDiskSerial(int driveIndex)
{
    const std::vector<std::string> files = FindDiskSerialFiles("/sys");
    // The index counts serial files found, so a block device without one takes no number.
    if (driveIndex < 0 || static_cast<size_t>(driveIndex) >= files.size()) {
        return {};
    }
    return DecodeDiskSerial(readSerialFile(files[static_cast<size_t>(driveIndex)]));
}

std::string MachineIdFrom(std::string_view cpuId, std::string_view diskSerial)
{
    std::string text = BRV_MACHINE_ID_PREFIX;
    text.append(cpuId).append(diskSerial).append(BRV_MACHINE_ID_SUFFIX);
    const std::string digest = md5Hex(text, HexCase::Lower);
    // md5Hex() returns an empty string on failure, on which substr(8, 8) would throw.
    if (digest.size() != 32) {
        return {};
    }
    return digest.substr(0, 8) + "-" + digest.substr(8, 8) + "-" + digest.substr(16, 8) + "-" +
           digest.substr(24, 8);
}

std::string ComputeMachineId()
{
    return MachineIdFrom(GetCpuIdString(), GetDiskSerial(0));
}
