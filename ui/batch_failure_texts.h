#pragma once

#include "collection/collection_events.h"
#include "user_prompts.h"

#include <vector>

/// The prompt after a batch run with failures: how many of the pictures failed, and the first
/// few names with their reasons; the rest are in the rows' tooltips.
TipTexts batchFailureTexts(const std::vector<BatchFailure>& failures, int pictureCount);
