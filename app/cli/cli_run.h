#pragma once

#include "app/cli/cli_options.h"

/// Runs the compression or estimation the options ask for and returns the exit status:
/// 0 when every picture succeeded, 1 when any failed, 2 when the output folder is unusable.
int runCli(const CliOptions& options);
