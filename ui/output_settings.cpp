#include "ui/output_settings.h"

#include "core/app_info.h"
#include "core/settings.h"

namespace {

constexpr const char* section = "Output";
constexpr const char* stripKey = "stripMetadata";
constexpr const char* keepDateKey = "keepFileDate";

bool readFlag(const char* key)
{
    return ReadIniInt(section, key, 0, AppInfo().userConfigPath) != 0;
}

bool writeFlag(const char* key, bool value)
{
    return WriteIniString(section, key, value ? "1" : "0", AppInfo().userConfigPath);
}

} // namespace

OutputOptions loadOutputOptions()
{
    OutputOptions options;
    options.stripMetadata = readFlag(stripKey);
    options.keepFileDate = readFlag(keepDateKey);
    return options;
}

bool saveOutputOptions(const OutputOptions& options)
{
    const bool strip = writeFlag(stripKey, options.stripMetadata);
    const bool keepDate = writeFlag(keepDateKey, options.keepFileDate);
    return strip && keepDate;
}
