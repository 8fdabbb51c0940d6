#include "engine/working_copy.h"

#include "engine/image_ops.h"
#include "engine/palette_png.h"

#include <filesystem>

int WorkingCopyFile::quantizeInto(const std::string& outputPath, int quality, PictureItem* snapshot)
{
    return quantizePng(m_path, outputPath, quality, snapshot);
}

void WorkingCopyFile::encodeInto(const std::string& outputPath, const std::string& format,
                                 int quality, PictureItem* snapshot)
{
    if (format == "png") {
        encodePng(m_path, outputPath, quality, snapshot);
    } else {
        encodeJpeg(m_path, outputPath, quality, snapshot);
    }
}

bool WorkingCopyFile::convertInto(const std::string& outputPath, const std::string& format,
                                  int quality)
{
    return convertImage(m_path, outputPath, format, quality);
}

void WorkingCopyFile::copyTo(const std::string& path)
{
    std::filesystem::copy_file(m_path, path, std::filesystem::copy_options::overwrite_existing);
}

std::uint64_t WorkingCopyFile::byteSize()
{
    return std::filesystem::file_size(m_path);
}
