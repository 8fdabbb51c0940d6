#pragma once

#include <optional>
#include <string>

#include "engine/plane.h"

/// The luma of a palette PNG held in bytes, laid on white as comparisonLuma() gives it, read from
/// its palette indices (no pixel is expanded to RGBA), or nothing for any other PNG, an
/// interlaced one or damaged data.
std::optional<Plane> decodePaletteLuma(const std::string& bytes);
