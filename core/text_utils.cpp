/*
 * Takes paths apart, measures files, words sizes and savings for display, and shrinks picture
 * dimensions to fit a box. The path functions look at the text alone and split at the last "/", so
 * folderOf() and fileNameOf() joined give back the whole path.
 */
#include "core/text_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double previewBoxWidth = 395.0;
constexpr double previewBoxHeight = 295.0;

} // namespace

std::string asciiLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return text;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stemOf(const std::string& path)
{
    std::string name = fileNameOf(path);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.resize(dot);
    }
    return name;
}

std::string extensionOf(const std::string& path)
{
    // The dot is sought in the file name only, so a dot in a folder's name does not count.
    // "a.b/c.tar.gz" gives "gz" here and "c.tar" from stemOf().
    const std::string name = fileNameOf(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::uint32_t fileSize(const std::string& path)
{
    constexpr std::uint32_t unreadable = 0xFFFFFFFFu;
    // Only a regular file is opened: even a non-blocking open of a named pipe affects its writer.
    struct stat entry
    {
    };
    if (::stat(path.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode)) {
        return unreadable;
    }
    // The path may name something else by now. O_NONBLOCK keeps a named pipe from holding up the
    // open, and fstat() then checks what was really opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return unreadable;
    }
    struct stat info
    {
    };
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return ok ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(info.st_size)) : unreadable;
}

std::string formatSize(std::uint64_t size)
{
    static constexpr const char* units[] = {"B", "KB", "MB", "GB"};
    auto value = static_cast<double>(size);
    std::size_t unit = 0;
    // Stops at the last unit, however large the value: 1536 becomes "1.50 KB", and 2048 GB stays
    // "2048.00 GB".
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value *= 1.0 / 1024.0;
        ++unit;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %s", value, units[unit]);
    return text;
}

std::string formatSavedPercent(std::uint64_t original, std::uint64_t result)
{
    if (original == 0 || original == result)
        return "0%";
    if (result == 0)
        return "100%";
    const double saved = 100.0 * (static_cast<double>(original) - static_cast<double>(result)) /
                         static_cast<double>(original);
    const double size = std::fabs(saved);
    char text[32];
    // Saving 999999 of 1000000 bytes is 99.9999 percent, which rounds to 1000 tenths and is held
    // at 999, giving "99.9%". Growing from 1000 to 1004 bytes gives "-0.4%".
    if (size < 1.0 || (size > 99.0 && size < 100.0)) {
        // Kept off 0 and 100, which would claim no change or nothing left.
        const double tenths = std::clamp(std::round(size * 10.0), 1.0, 999.0) / 10.0;
        std::snprintf(text, sizeof text, "%s%.1f%%", saved < 0 ? "-" : "", tenths);
    } else {
        std::snprintf(text, sizeof text, "%.0f%%", std::round(saved));
    }
    return text;
}

void fitToBox(double& width, double& height)
{
    fitToBox(width, height, previewBoxWidth, previewBoxHeight);
}

void fitToBox(double& width, double& height, double boxWidth, double boxHeight)
{
    const double inWidth = width;
    const double inHeight = height;
    const double ratio = inHeight / inWidth;

    // Height is fitted first, then width if the result is still too wide. For the 395 by 295 box,
    // 1600 by 900 first becomes about 524 by 295, then 395 by about 222. A picture smaller than
    // the box both ways is left alone.
    if (inHeight >= boxHeight) {
        height = boxHeight;
        width = boxHeight / ratio;
        if (width < boxWidth) {
            return;
        }
    } else if (inWidth < boxWidth) {
        return;
    }
    width = boxWidth;
    height = boxWidth * ratio;
    if (height < boxHeight) {
        return;
    }
    // Reached only when the picture has the box's own proportions, give or take rounding.
    height = boxHeight;
    width = boxHeight / ratio;
}
