#pragma once

#include "engine/compression_goal.h"
#include "engine/output_options.h"

/// Encoder settings derived from a compression level 0..100 (a higher level compresses harder).
struct CompressionSettings
{
    int level = 5; ///< the level the qualities were derived from
    int baseLow = 65;
    int baseHigh = 70;
    int encodeQuality = 66;  ///< quality of every image-library encode, 1..70
    int paletteQuality = 66; ///< minimum and target quality of the palette quantizer, 0..70
    OutputOptions output;    ///< what the published files keep; the level leaves it alone
    CompressionGoal goal; ///< beyond the level mode, the search that chooses each picture's level

    /// The one level mapping, for runs, estimates and the compared preview alike, so an estimate
    /// is what a run writes: x = 1.0 - level * 0.01. Levels outside 0..100 are clamped.
    void setBatchLevel(int level);

    static CompressionSettings forBatch(int level);
};
