#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Creates the application folders and the per-user configuration file, and fills the
/// configuration paths, identifiers, first-start flag and machine identifier of AppInfo().
/// Runs once at process start, before any window or thread exists.
void InitSettings();

/// Fills AppInfo().prover from the string table and AppInfo().versionInfo from it;
/// false, changing nothing, when the string table has no version code.
bool LoadProductIdentity();

// The INI store: 8-bit text, one entry per line, lines written with CR LF. Every line is
// compared after StripWhitespace, so no section, key or value can hold whitespace.

/// `text` without any space, tab, line feed, vertical tab, form feed or carriage return.
std::string StripWhitespace(std::string_view text);

/// The value of `key` in `section` of the file at `path`, or `defaultValue` when the file,
/// section or key is missing or the value is empty.
std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& defaultValue, const std::string& path);

/// ReadIniString turned into a number: an optional sign and the leading decimal digits
/// (clamped to the 32-bit range); 0 when the value starts with no digit.
int32_t ReadIniInt(const std::string& section, const std::string& key, int32_t defaultValue,
                   const std::string& path);

/// Sets `key` = `value` in `section` of the existing file at `path`, building the new content
/// in `path` + ".zbk" first. False when the file could not be rewritten, or when a name or the
/// value holds a line break (it would split the entry).
bool WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& path);
