#pragma once

#include "engine/failure_kind.h"

#include <optional>
#include <string>
#include <vector>

// Damaged and unusual pictures people have, made at test time, each with what the program must
// make of it. One maker serves the command's tests and the window's.
namespace unusualPictures {

struct Case
{
    std::string name;                   ///< the file's name in the folder
    std::optional<FailureKind> failure; ///< none: the picture must compress
    bool firstFrameOnly = false;        ///< an animation, of which the output keeps one frame
};

/// The pictures of the set, each with its expected outcome.
const std::vector<Case>& cases();

/// Writes every picture of the set into folder (ending in "/"). Needs the image library
/// initialised.
void write(const std::string& folder);

/// The case's name with every character but ASCII letters and digits as "_", for test names.
std::string label(const std::string& name);

} // namespace unusualPictures
