#pragma once

#include <cstdint>
#include <string>

#include "engine/compression_settings.h"
#include "engine/picture_item.h"

class MemoryBudget;

/// Writes to path (created or replaced) exactly the file a batch run with the settings publishes
/// for the picture (makePicture()), and returns its size. Throws an exception derived from
/// std::exception on failure.
std::uint64_t writeResultPicture(PictureItem item, const CompressionSettings& settings,
                                 MemoryBudget& budget, const std::string& path);
