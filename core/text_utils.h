#pragma once

#include <cstdint>
#include <string>

/// Letters A to Z become a to z; every other byte (including UTF-8 sequences) is left alone.
std::string asciiLower(std::string text);

/// The path up to and including its last "/"; empty when the path holds no "/".
std::string folderOf(const std::string& path);

/// The file name after the last "/" without its last "." and what follows.
std::string stemOf(const std::string& path);

/// The text after the last "." of the file name; empty when the name has no ".".
std::string extensionOf(const std::string& path);

/// The file name after the last "/" (the whole path when it holds no "/").
std::string fileNameOf(const std::string& path);

/// Size of a regular file in bytes (low 32 bits), or 4294967295 when it cannot be opened.
std::uint32_t fileSize(const std::string& path);

/// The size as text with two decimals and the unit B, KB, MB or GB, for example "1.50 KB"; 1024 GB
/// and more stay in GB. The one size format of the window and the command line, for single
/// files and totals alike.
std::string formatSize(std::uint64_t size);

/// The one rule for every saving shown, in the window and on the command line.
/// The saving as a person reads it, "73%": whole percent, but one decimal below 1% and above
/// 99% (either way), and never 0% or 100% unless exactly so ("99.9%" for 99.96%, "0.1%" for
/// 0.04%); negative when result is larger, "0%" when original is 0.
std::string formatSavedPercent(std::uint64_t original, std::uint64_t result);

/// Scales a size down, keeping its aspect ratio, so that it fits into 395 x 295; never enlarges.
void fitToBox(double& width, double& height);

/// As fitToBox(), into a box of boxWidth x boxHeight.
void fitToBox(double& width, double& height, double boxWidth, double boxHeight);
