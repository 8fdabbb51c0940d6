#pragma once

#include "collection/collection_prompts.h"
#include "ui/user_prompts.h"

/// The prompt that puts a question of the picture collection to the user.
TipTexts questionTexts(const CollectionQuestion& question);
