#pragma once

/// What the user chose about the files a run publishes, beyond the encoder settings. Both the
/// batch and the estimate follow them, so an estimate stays the size the batch writes.
struct OutputOptions
{
    /// Keep nothing of the photo's own information but its colour profile; the pixels are turned
    /// upright first, since the orientation tag goes too.
    bool stripMetadata = false;
    /// Give each output the modification time of its source.
    bool keepFileDate = false;
};
