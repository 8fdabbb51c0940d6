#pragma once

#include <string>

#include "engine/compression_settings.h"
#include "engine/picture_item.h"

class InMemoryWorkingCopy;

/// The output a goal search chose for a picture.
struct GoalOutput
{
    std::string bytes;       ///< what a run publishes
    double similarity = 1.0; ///< its luma SSIM to the source (to the smaller picture when scaled)
    GoalChoice choice;
};

/// Makes outputs of the picture at several levels from its one working copy (decoded once,
/// encoded per try) and picks the one settings.goal asks for, by a search over the levels from both
/// ends:
/// - MaxSize: the lowest level whose output is at most the target; where no level fits, the
///   picture scaled down in steps until one does. Throws PictureError (TargetUnreachable)
///   with targetUnreachableText() when even the smallest picture does not fit.
/// - Similarity: the smallest output whose similarity is at least the goal's, past level 0 up to
///   the encoders' top quality (100) where level 0 falls short; where nothing reaches it, the
///   working copy or the source's own bytes (unchangedOutputBytes(), level -1) when they do, else
///   the output at the top quality, not met.
/// Each output follows makeOutputBytes() (photo information, not-smaller rule), or
/// makeLibraryOutputBytes() for a format the image library writes, which has no working copy to
/// fall back on. compare measures the similarity of a MaxSize output too. The working copy must
/// have been made comparing for the similarity goal.
GoalOutput searchGoal(const PictureItem& item, const std::string& sourceBytes,
                      InMemoryWorkingCopy& workingCopy, const CompressionSettings& settings,
                      bool compare);
