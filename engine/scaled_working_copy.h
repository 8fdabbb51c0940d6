#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "engine/plane.h"
#include "engine/working_copy.h"

namespace Magick {
class Image;
}

/// The columns and rows of a picture scaled by factor (0 < factor <= 1), at least one pixel each.
struct ScaledSize
{
    std::size_t columns = 0;
    std::size_t rows = 0;
};
ScaledSize scaledSize(std::size_t columns, std::size_t rows, double factor);

/// A working copy of a smaller picture: the decoded source scaled down with a high-quality
/// filter, then made a working copy as the full-size one is, so every encoder treats it alike
/// (a picture bound for JPEG is encoded from the scaled pixels, as the full-size one is from the
/// source's). Everything lives in memory; the scaled pixels are kept for several encodes.
class ScaledWorkingCopy final : public WorkingCopy
{
public:
    /// source is the decoded picture as the full-size working copy starts from it (upright when
    /// the outputs are); name only names it in errors.
    ScaledWorkingCopy(const Magick::Image& source, ScaledSize size, bool asPng,
                      const std::string& name);
    ~ScaledWorkingCopy() override;
    ScaledWorkingCopy(const ScaledWorkingCopy&) = delete;
    ScaledWorkingCopy& operator=(const ScaledWorkingCopy&) = delete;

    int quantize(int quality, std::string& png) override;
    std::string encode(const std::string& format, int quality) override;
    std::optional<std::string> convert(const std::string& format, int quality) override;
    std::string bytes() override;
    bool resized() const override { return true; }

    /// The scaled picture itself, for encoders that start from pixels.
    const Magick::Image& picture() const { return *m_scaled; }

    /// The scaled picture's luma as comparisonLuma() gives it: what its outputs are compared with.
    const Plane& comparisonPlane() const;

private:
    bool m_asPng;
    std::string m_name;
    std::string m_bytes;
    std::unique_ptr<Magick::Image> m_scaled;
    std::unique_ptr<Magick::Image> m_decoded;
    std::unique_ptr<const Plane> m_comparison;
};
