#pragma once

#include "engine/compression_goal.h"

/// The goal the window compresses for, kept in the per-user config.ini (section "Goal"): the
/// level mode at level 5, a target size of 200 KB and a similarity of 0.97 when never set. The
/// level, a target size and a similarity are kept even while another mode is chosen.
struct GoalSettings
{
    GoalKind kind = GoalKind::Level;
    int level = 5;              ///< 0 .. 100
    int maxSizeKb = 200;        ///< 1 .. 1048576
    int similarityPercent = 97; ///< 90 .. 99

    CompressionGoal goal() const;
};

GoalSettings loadGoalSettings();

/// Stores the settings; false when the config file could not be rewritten.
bool saveGoalSettings(const GoalSettings& settings);
