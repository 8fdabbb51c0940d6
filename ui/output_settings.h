#pragma once

#include "engine/output_options.h"

/// The user's choices about published files, kept in the per-user config.ini (section "Output");
/// the defaults of OutputOptions when never set or out of range.
OutputOptions loadOutputOptions();

/// Stores the choices; false when the config file could not be rewritten.
bool saveOutputOptions(const OutputOptions& options);
