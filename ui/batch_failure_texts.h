#pragma once

#include "collection/collection_events.h"
#include "user_prompts.h"

/// The one folder that holds every output of a run, to show at its end: the folder chosen for
/// them, or the only folder they went into; empty when they went beside pictures in several
/// folders, or nothing was written.
QString runOutputFolder(const RunAccount& account);

/// The line that tells where a run's outputs are when no file manager shows them: the folder, or
/// that they are beside each picture; empty when nothing was written or `folderShown`.
QString runPlaceLine(const RunAccount& account, bool folderShown);

/// True when the end of a run has something to tell: failures, animations of which only the
/// first frame was written, or where the outputs are (`place`, from runPlaceLine).
bool runEndHasNews(const RunAccount& account, const QString& place = {});

/// The one prompt at the end of such a run: how many of the pictures failed, and the first few
/// names with their reasons (the rest are in the rows' tooltips), then the advice for a folder at
/// fault, then where the outputs are, then how many animations kept only their first frame.
TipTexts runEndTexts(const RunAccount& account, const QString& place = {});
