#pragma once

#include "engine/jpeg_jump_errors.h"

#include <array>

/// Coefficient arrays of up to three components, held in memory by a compressor object that is
/// never started, so several writers can code them in turn.
class JpegCoefficientArrays
{
public:
    /// blocksWide/High per component; sampling: the luma component's factor (1 or 2).
    JpegCoefficientArrays(int components, const unsigned* blocksWide, const unsigned* blocksHigh,
                          int lumaSampling);
    ~JpegCoefficientArrays();
    JpegCoefficientArrays(const JpegCoefficientArrays&) = delete;
    JpegCoefficientArrays& operator=(const JpegCoefficientArrays&) = delete;

    jvirt_barray_ptr* arrays() { return m_arrays.data(); }
    /// Block row `row` of a component: blocksWide blocks of 64 indices in natural order, to be
    /// filled by the caller (only the padding past blocksWide and blocksHigh starts cleared).
    JBLOCKROW row(int component, unsigned row) const { return m_rows[component][row]; }

private:
    jpeg_compress_struct m_holder{};
    JpegJumpErrors m_errors{};
    std::array<jvirt_barray_ptr, 3> m_arrays{};
    std::array<JBLOCKARRAY, 3> m_rows{};
};
