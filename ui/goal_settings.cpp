/*
 * Loads and stores the goal settings in the per-user config and turns them into a CompressionGoal.
 * The mode is stored as a number from 0 to 3, and loadGoalSettings() and saveGoalSettings() must
 * agree on what each stands for. Loading clamps the other numbers to their ranges, while saving
 * writes them as they are.
 */
#include "ui/goal_settings.h"

#include "core/app_info.h"
#include "core/settings.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* section = "Goal";
constexpr const char* modeKey = "mode";
constexpr const char* levelKey = "level";
constexpr const char* maxSizeKey = "maxSizeKb";
constexpr const char* similarityKey = "similarityPercent";

int readInt(const char* key, int fallback)
{
    return ReadIniInt(section, key, fallback, AppInfo().userConfigPath);
}

bool writeInt(const char* key, int value)
{
    return WriteIniString(section, key, std::to_string(value), AppInfo().userConfigPath);
}

} // namespace

CompressionGoal GoalSettings::goal() const
{
    // Only the chosen mode's value is filled in: 200 KB gives maxBytes 204800, and 97 percent
    // gives similarity 0.97. The level is not passed on here.
    CompressionGoal goal;
    goal.kind = kind;
    if (kind == GoalKind::MaxSize)
        goal.maxBytes = static_cast<std::uint64_t>(maxSizeKb) * 1024;
    if (kind == GoalKind::Similarity)
        goal.similarity = similarityPercent / 100.0;
    return goal;
}

GoalSettings loadGoalSettings()
{
    // The struct's own defaults serve as the fallbacks for missing keys below.
    GoalSettings settings;
    const int mode = readInt(modeKey, 0);
    // A value written by no version of the program means the default.
    if (mode == 1)
        settings.kind = GoalKind::MaxSize;
    else if (mode == 2)
        settings.kind = GoalKind::Similarity;
    else if (mode == 3)
        settings.kind = GoalKind::Lossless;
    // A stored level of 250 becomes 100, and one of -3 becomes 0.
    settings.level = std::clamp(readInt(levelKey, settings.level), 0, 100);
    settings.maxSizeKb = std::clamp(readInt(maxSizeKey, settings.maxSizeKb), 1, 1048576);
    settings.similarityPercent =
        std::clamp(readInt(similarityKey, settings.similarityPercent), 90, 99);
    return settings;
}

bool saveGoalSettings(const GoalSettings& settings)
{
    const int mode = settings.kind == GoalKind::MaxSize      ? 1
                     : settings.kind == GoalKind::Similarity ? 2
                     : settings.kind == GoalKind::Lossless   ? 3
                                                             : 0;
    // Each write runs before the results are combined; chaining the calls with && would skip the
    // remaining keys after one failure.
    const bool modeSaved = writeInt(modeKey, mode);
    const bool levelSaved = writeInt(levelKey, settings.level);
    const bool sizeSaved = writeInt(maxSizeKey, settings.maxSizeKb);
    const bool similaritySaved = writeInt(similarityKey, settings.similarityPercent);
    return modeSaved && levelSaved && sizeSaved && similaritySaved;
}
