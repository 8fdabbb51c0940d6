#pragma once

#include "collection/collection_events.h"
#include "user_prompts.h"

/// True when the end of a run has something to tell: failures, or animations of which only the
/// first frame was written.
bool runEndHasNews(const RunAccount& account);

/// The prompt at the end of such a run: how many of the pictures failed, and the first few names
/// with their reasons (the rest are in the rows' tooltips), then the advice for a folder at
/// fault, then how many animations kept only their first frame.
TipTexts runEndTexts(const RunAccount& account);
