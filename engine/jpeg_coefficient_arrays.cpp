#include "engine/jpeg_coefficient_arrays.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace {

// Holds no object with a destructor: the library's errors jump back into it.
bool requestArrays(jpeg_compress_struct& holder, std::jmp_buf& jump, int components,
                   const unsigned* blocksWide, const unsigned* blocksHigh, int lumaSampling,
                   jvirt_barray_ptr* arrays, JBLOCKARRAY* rows)
{
    if (setjmp(jump)) {
        return false;
    }
    std::array<unsigned, 3> wide{};
    std::array<unsigned, 3> high{};
    for (int c = 0; c < components; ++c) {
        // The writer reads whole MCUs, so arrays span a multiple of the sampling factor.
        const unsigned factor = c == 0 ? static_cast<unsigned>(lumaSampling) : 1;
        wide[c] = (blocksWide[c] + factor - 1) / factor * factor;
        high[c] = (blocksHigh[c] + factor - 1) / factor * factor;
        // Not cleared by the library: the caller fills every block of the picture, and the
        // padding is cleared below, which spares a pass over the whole memory.
        arrays[c] = holder.mem->request_virt_barray(reinterpret_cast<j_common_ptr>(&holder),
                                                    JPOOL_IMAGE, FALSE, wide[c], high[c], high[c]);
    }
    holder.mem->realize_virt_arrays(reinterpret_cast<j_common_ptr>(&holder));
    for (int c = 0; c < components; ++c) {
        rows[c] = holder.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&holder), arrays[c],
                                                 0, high[c], TRUE);
        for (unsigned row = 0; row < high[c]; ++row) {
            const unsigned from = row < blocksHigh[c] ? blocksWide[c] : 0;
            std::memset(rows[c][row] + from, 0, (wide[c] - from) * sizeof(JBLOCK));
        }
    }
    return true;
}

} // namespace

JpegCoefficientArrays::JpegCoefficientArrays(int components, const unsigned* blocksWide,
                                             const unsigned* blocksHigh, int lumaSampling)
{
    m_holder.err = useJumpingErrors(m_errors);
    jpeg_create_compress(&m_holder);
    if (!requestArrays(m_holder, m_errors.jump, components, blocksWide, blocksHigh, lumaSampling,
                       m_arrays.data(), m_rows.data())) {
        jpeg_destroy_compress(&m_holder);
        throw std::runtime_error("no memory for the JPEG coefficients");
    }
}

JpegCoefficientArrays::~JpegCoefficientArrays()
{
    jpeg_destroy_compress(&m_holder);
}
