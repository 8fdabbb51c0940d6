#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <lodepng.h>

#include "engine/png_deflate.h"

/// How much work a PNG's image data gets: the row filter choices tried, each deflated quickly,
/// and the deflates the smallest of them gets at last, of which the smallest result is kept (no
/// deflate neither keeps the smallest try).
struct PackEffort
{
    std::vector<LodePNGFilterStrategy> filters;
    DeflateEffort trial;
    std::vector<DeflateEffort> finals;
};

/// The effort for a palette picture of pixelCount pixels made at a level: most where the bytes it
/// saves come back at a cost the batch's speed can carry (bench/README.md, PNG effort).
PackEffort paletteEffortFor(std::size_t pixelCount);

/// The effort for a lossless PNG of pixelCount pixels, where bytes weigh more than time.
PackEffort losslessEffortFor(std::size_t pixelCount);

/// Encodes pixels as state.info_raw describes them into a PNG whose colour type state.info_png
/// and state.encoder.auto_convert decide, at the effort: each filter choice is tried, and the
/// rows of the smallest try are deflated again at each final effort. The state's filter and deflate
/// settings are the packer's. Returns LodePNG's error code, 0 when png holds the file.
unsigned packPng(LodePNGState& state, const unsigned char* pixels, unsigned width, unsigned height,
                 const PackEffort& effort, std::string& png);
