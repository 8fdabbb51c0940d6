#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/working_copy.h"

namespace Magick {
class Image;
}

struct Plane;
struct RgbaPixels;

/// A working copy kept in memory. The source file is read once; the working copy's bytes and
/// their decoded picture are made only when an operation needs them. The palette path takes the
/// pixels of an RGB or grey picture straight from the source: they are what decoding its PNG
/// working copy would give, so that PNG is encoded only when its bytes are wanted.
class InMemoryWorkingCopy final : public WorkingCopy
{
public:
    /// Reads the source; throws what makeWorkingCopy() throws for an unreadable one. upright turns
    /// the pixels as the source's orientation tag says, for outputs that will not carry the tag.
    InMemoryWorkingCopy(const std::string& sourcePath, bool asPng, bool upright = false);
    /// From the source's bytes, already read from sourcePath.
    InMemoryWorkingCopy(std::string sourceBytes, const std::string& sourcePath, bool asPng,
                        bool upright = false);
    ~InMemoryWorkingCopy() override;
    InMemoryWorkingCopy(const InMemoryWorkingCopy&) = delete;
    InMemoryWorkingCopy& operator=(const InMemoryWorkingCopy&) = delete;

    int quantizeInto(const std::string& outputPath, int quality, PictureItem* snapshot) override;
    void encodeInto(const std::string& outputPath, const std::string& format, int quality,
                    PictureItem* snapshot) override;
    bool convertInto(const std::string& outputPath, const std::string& format,
                     int quality) override;
    void copyTo(const std::string& path) override;
    std::uint64_t byteSize() override;

    /// The source's luma as lumaOfPicture() gives it for the source file, from the source already
    /// decoded for compressing.
    Plane sourceLuma();

private:
    const Magick::Image& source();
    const std::string& bytes();
    const Magick::Image& decoded();
    bool sourcePixels(RgbaPixels& pixels);

    std::string m_sourcePath;
    std::string m_sourceBytes; // kept so the source can be decoded again without reading it again
    bool m_asPng;
    bool m_upright;
    std::unique_ptr<Magick::Image> m_source;
    std::optional<std::string> m_bytes;
    std::unique_ptr<Magick::Image> m_decoded;
};
