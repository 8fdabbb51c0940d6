#pragma once

struct LodePNGCompressSettings;

/// Has LodePNG compress its image data with libdeflate at its highest level, which writes
/// smaller streams than LodePNG's own deflate at a small cost in time.
void useBestDeflate(LodePNGCompressSettings& settings);
