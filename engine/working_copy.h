#pragma once

#include <cstdint>
#include <string>

#include "engine/picture_item.h"

/// The picture re-encoded by the image library (as PNG for a PNG item, else as JPEG) as the
/// compressor reads it. Every operation gives exactly what the same operation gives on a
/// working-copy file written by makeWorkingCopy().
class WorkingCopy
{
public:
    virtual ~WorkingCopy() = default;

    /// quantizePng() from the working copy.
    virtual int quantizeInto(const std::string& outputPath, int quality, PictureItem* snapshot) = 0;

    /// encodeJpeg() (format "jpg") or encodePng() (format "png") from the working copy.
    virtual void encodeInto(const std::string& outputPath, const std::string& format, int quality,
                            PictureItem* snapshot) = 0;

    /// convertImage() from the working copy.
    virtual bool convertInto(const std::string& outputPath, const std::string& format,
                             int quality) = 0;

    /// Writes the working copy's bytes to path, replacing the file there.
    virtual void copyTo(const std::string& path) = 0;

    /// Number of the working copy's bytes.
    virtual std::uint64_t byteSize() = 0;
};

/// A working copy written as a file by makeWorkingCopy().
class WorkingCopyFile final : public WorkingCopy
{
public:
    explicit WorkingCopyFile(std::string path) : m_path(std::move(path)) {}

    int quantizeInto(const std::string& outputPath, int quality, PictureItem* snapshot) override;
    void encodeInto(const std::string& outputPath, const std::string& format, int quality,
                    PictureItem* snapshot) override;
    bool convertInto(const std::string& outputPath, const std::string& format,
                     int quality) override;
    void copyTo(const std::string& path) override;
    std::uint64_t byteSize() override;

private:
    std::string m_path;
};
