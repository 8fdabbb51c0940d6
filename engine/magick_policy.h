#pragma once

#include <algorithm>
#include <cstdint>

// The image library's security policy: the program's own policy file (see
// resources/magick/policy.xml) plus the same resource limits set again through the API.

/// Resource limits the program runs the image library with.
struct ImageResourceLimits
{
    std::uint64_t width = 32000;                  ///< pixels
    std::uint64_t height = 32000;                 ///< pixels
    std::uint64_t area = 128000000;               ///< pixels kept in memory per picture
    std::uint64_t memory = 1536ull * 1024 * 1024; ///< bytes
    std::uint64_t map = 1024ull * 1024 * 1024;    ///< bytes
    std::uint64_t disk = 1024ull * 1024 * 1024;   ///< bytes
    std::uint64_t listLength = 128;               ///< frames in one image list

    /// The most pixels one picture may have: its pixel cache (8 bytes a pixel) must fit in memory
    /// within the area limit, or in a mapped file, or on disk.
    std::uint64_t largestPicture() const
    {
        constexpr std::uint64_t cacheBytesPerPixel = 8;
        const std::uint64_t inMemory = std::min(area, memory / cacheBytesPerPixel);
        return std::max({inMemory, map / cacheBytesPerPixel, disk / cacheBytesPerPixel});
    }
};

/// Points the library at the policy beside the executable ("magick/policy.xml") and its temporary
/// files at /tmp, overriding inherited values. Call before the library initialises.
void selectImagePolicy();

/// Applies the resource limits through the API after the library has initialised; the library
/// only ever lowers a limit below its policy's, so this can never loosen the policy.
void applyImageResourceLimits();

/// True when the program's policy is in force: the library may not read files by name.
bool imagePolicyActive();
