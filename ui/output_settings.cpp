/*
 * Moves OutputOptions to and from one section of the per-user config file, every value as a whole
 * number. Small helpers fix the section and the file, so the load and save functions deal only in
 * keys and values. Loading checks the enum and size values before they are cast, while saving
 * writes them as they are and reports whether all writes succeeded.
 */
#include "ui/output_settings.h"

#include "core/app_info.h"
#include "core/settings.h"

#include <string>

namespace {

constexpr const char* section = "Output";
constexpr const char* stripKey = "stripMetadata";
constexpr const char* keepDateKey = "keepFileDate";
constexpr const char* resizeModeKey = "resizeMode";
constexpr const char* resizeValueKey = "resizeValue";
constexpr const char* formatKey = "format";
constexpr const char* keepFoldersKey = "keepFolders";
constexpr const char* includeCompressedKey = "includeCompressed";

// A missing key reads as 0, which means off for the flags.
int readNumber(const char* key)
{
    return ReadIniInt(section, key, 0, AppInfo().userConfigPath);
}

bool readFlag(const char* key)
{
    // Any number but 0 is on, so a hand-written 2 counts as true; writeFlag() itself writes just 1
    // or 0.
    return readNumber(key) != 0;
}

bool writeNumber(const char* key, int value)
{
    return WriteIniString(section, key, std::to_string(value), AppInfo().userConfigPath);
}

bool writeFlag(const char* key, bool value)
{
    return writeNumber(key, value ? 1 : 0);
}

// A file edited by hand may hold anything: what is out of range keeps the default.
ResizeRule readResizeRule()
{
    const int mode = readNumber(resizeModeKey);
    const int value = readNumber(resizeValueKey);
    // The limit depends on the mode: 150 is refused as a percentage but accepted for the other
    // resizing modes.
    const int most = mode == static_cast<int>(ResizeMode::Percent) ? 100 : 100000;
    // Mode and value stand or fall together, since one bad half makes the whole rule the default.
    // Percent has to stay the last mode: one added after it would be saved but dropped on loading.
    if (mode <= static_cast<int>(ResizeMode::Keep) ||
        mode > static_cast<int>(ResizeMode::Percent) || value < 1 || value > most)
        return {};
    return {static_cast<ResizeMode>(mode), value};
}

OutputFormat readFormat()
{
    const int format = readNumber(formatKey);
    // Checked before the cast, which relies on Auto being the first format and Avif the last. A
    // format added after Avif would load as Auto until this bound is moved.
    if (format < static_cast<int>(OutputFormat::Auto) ||
        format > static_cast<int>(OutputFormat::Avif))
        return OutputFormat::Auto;
    return static_cast<OutputFormat>(format);
}

} // namespace

OutputOptions loadOutputOptions()
{
    OutputOptions options;
    options.stripMetadata = readFlag(stripKey);
    options.keepFileDate = readFlag(keepDateKey);
    options.resize = readResizeRule();
    options.format = readFormat();
    options.keepFolders = readFlag(keepFoldersKey);
    options.includeCompressed = readFlag(includeCompressedKey);
    return options;
}

bool saveOutputOptions(const OutputOptions& options)
{
    // Every value is written, even after a failure, so as much as possible is kept.
    bool saved = writeFlag(stripKey, options.stripMetadata);
    // The write stands left of `&&` on purpose: with `saved` first, one failure would skip the
    // writes after it.
    saved = writeFlag(keepDateKey, options.keepFileDate) && saved;
    saved = writeNumber(resizeModeKey, static_cast<int>(options.resize.mode)) && saved;
    saved = writeNumber(resizeValueKey, options.resize.value) && saved;
    saved = writeNumber(formatKey, static_cast<int>(options.format)) && saved;
    saved = writeFlag(keepFoldersKey, options.keepFolders) && saved;
    saved = writeFlag(includeCompressedKey, options.includeCompressed) && saved;
    return saved;
}
