#pragma once

#include "engine/output_format.h"
#include "engine/resize_rule.h"

/// What the user chose about the files a run publishes, beyond the encoder settings. Both the
/// batch and the estimate follow them, so an estimate stays the size the batch writes.
struct OutputOptions
{
    /// Keep nothing of the photo's own information but its colour profile; the pixels are turned
    /// upright first, since the orientation tag goes too.
    bool stripMetadata = false;
    /// Give each output the modification time of its source.
    bool keepFileDate = false;
    /// The size outputs are made at.
    ResizeRule resize;
    /// The format outputs are written in.
    OutputFormat format = OutputFormat::Auto;
    /// With one output folder, each picture added within a folder goes into the same path under
    /// it, relative to the folder added.
    bool keepFolders = false;
    /// Also compress pictures that carry this program's mark (compression_mark.h); they are left
    /// out otherwise.
    bool includeCompressed = false;

    bool operator==(const OutputOptions&) const = default;
};
