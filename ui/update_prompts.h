#pragma once

#include "user_prompts.h"

/// The prompt offered at start-up when the service reports a newer version; `notes` are the
/// release notes it sent.
TipTexts startupUpdateTexts(const QString& notes);

/// The prompt of the main menu's "检查更新" when a newer version is known.
TipTexts menuUpdateTexts();

/// The prompt of the main menu's "检查更新" when no update service is configured, so nothing
/// was asked; `configPath` is the file where it is set.
TipTexts noUpdateServiceTexts(const QString& configPath);

/// The prompt of the main menu's "检查更新" when no newer version is known.
TipTexts upToDateTexts();

/// The notice shown when the user accepted an update but the updater could not be started.
TipTexts updaterFailedTexts();
