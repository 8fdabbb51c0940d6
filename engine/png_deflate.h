#pragma once

struct LodePNGCompressSettings;

/// Has LodePNG compress its image data with libdeflate at a near-optimal level, which writes
/// smaller streams than LodePNG's own deflate.
void useBestDeflate(LodePNGCompressSettings& settings);
