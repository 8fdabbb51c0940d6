#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/plane.h"
#include "engine/resize_rule.h"
#include "engine/working_copy.h"

namespace Magick {
class Image;
}

struct RgbaPixels;

/// A working copy kept in memory, made from the source's bytes read once. The working copy's
/// bytes and their decoded picture are made only when an operation needs them. The palette path
/// takes the pixels of an RGB or grey picture straight from the source: they are what decoding its
/// PNG working copy would give, so that PNG is encoded only when its bytes are wanted. A picture
/// bound for JPEG is encoded from the source's pixels at display gamma, not from its JPEG working
/// copy decoded again: that copy's lossy generation only cost time and likeness; its bytes are
/// made only when nothing made is smaller than the source.
class InMemoryWorkingCopy final : public WorkingCopy
{
public:
    /// sourceBytes, read from sourcePath (which only names them), must outlive the object. Throws
    /// what makeWorkingCopy() throws for an unreadable source. upright turns the pixels as the
    /// source's orientation tag says, for outputs that will not carry the tag. comparing takes
    /// the source's luma for comparisonPlane() from pixels decoded for compressing, before they
    /// are let go. resize makes the picture smaller right after decoding, so every output and the
    /// comparison are of the resized picture.
    InMemoryWorkingCopy(const std::string& sourceBytes, const std::string& sourcePath, bool asPng,
                        bool upright = false, bool comparing = false,
                        const ResizeRule& resize = {});
    ~InMemoryWorkingCopy() override;
    InMemoryWorkingCopy(const InMemoryWorkingCopy&) = delete;
    InMemoryWorkingCopy& operator=(const InMemoryWorkingCopy&) = delete;

    int quantize(int quality, std::string& png) override;
    std::string encode(const std::string& format, int quality) override;
    std::optional<std::string> convert(const std::string& format, int quality) override;
    std::string bytes() override;
    bool resized() const override { return m_resized; }

    /// The source decoded, turned and resized as asked; a JPEG working copy, which lets its source
    /// go once made, decodes it again.
    const Magick::Image& picture() { return source(); }

    /// Keeps the decoded pictures between operations, for a caller that encodes many times.
    void keepDecoded() { m_keepDecoded = true; }

    /// A copy of the decoded source (upright when upright), decoded again where it was let go.
    std::unique_ptr<Magick::Image> sourcePicture();

    /// The source's luma as comparisonLuma() gives it, in the pixels' stored orientation (turned
    /// upright when upright); decoded again only where it was not taken while compressing.
    const Plane& comparisonPlane();

private:
    const Magick::Image& source();
    const std::string& workingBytes();
    const Magick::Image& decoded();
    bool sourcePixels(RgbaPixels& pixels);

    const std::string& m_sourceBytes;
    std::string m_sourcePath;
    bool m_asPng;
    bool m_upright;
    bool m_comparing;
    ResizeRule m_resize;
    bool m_resized = false;
    bool m_keepDecoded = false;
    std::unique_ptr<Magick::Image> m_source;
    std::optional<std::string> m_bytes;
    std::unique_ptr<Magick::Image> m_decoded;
    std::unique_ptr<Plane> m_comparison;
};
