#pragma once

#include <optional>
#include <string>

/// The picture re-encoded by the image library (as PNG for a PNG item, else as JPEG) as the
/// compressor reads it. Every operation gives, in memory, exactly the bytes the same operation
/// writes from a working-copy file written by makeWorkingCopy().
class WorkingCopy
{
public:
    virtual ~WorkingCopy() = default;

    /// quantizePng() from the working copy into the bytes of a palette PNG: 1, 0 or -1 as it
    /// reports them.
    virtual int quantize(int quality, std::string& png) = 0;

    /// What encodeJpeg() (format "jpg") or encodePng() (format "png") writes from the working
    /// copy. Throws what they throw.
    virtual std::string encode(const std::string& format, int quality) = 0;

    /// What convertImage() writes from the working copy; nothing where it reports false.
    virtual std::optional<std::string> convert(const std::string& format, int quality) = 0;

    /// The working copy's own bytes.
    virtual std::string bytes() = 0;

    /// True when the working copy's picture was made smaller than the source.
    virtual bool resized() const { return false; }
};

/// A working copy written as a file by makeWorkingCopy(), read again by every operation.
class WorkingCopyFile final : public WorkingCopy
{
public:
    /// With a sourcePath, encode() and convert() start from that source's pixels as a JPEG
    /// working copy holds them before its lossy step, as the in-memory working copy of a picture
    /// bound for JPEG does; quantize() and bytes() still read the working copy.
    explicit WorkingCopyFile(std::string path, std::string sourcePath = {})
        : m_path(std::move(path)), m_sourcePath(std::move(sourcePath))
    {
    }

    int quantize(int quality, std::string& png) override;
    std::string encode(const std::string& format, int quality) override;
    std::optional<std::string> convert(const std::string& format, int quality) override;
    std::string bytes() override;

private:
    std::string m_path;
    std::string m_sourcePath;
};
