#pragma once

#include <string>

#include "engine/output_options.h"

/// True for the options that take a value and say how outputs fit where they go: --long-edge,
/// --max-width, --max-height, --scale and --format.
bool isFitOption(const std::string& name);

/// Sets what the fit option name with value asks for in output; on a bad value or a second size
/// rule returns false with the reason.
bool parseFitOption(const std::string& name, const std::string& value, OutputOptions& output,
                    std::string& error);
