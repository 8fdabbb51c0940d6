#pragma once

#include "engine/failure_kind.h"

#include <cstddef>
#include <string>

#include <time.h>

namespace Magick {
class Image;
}

/// Largest picture file the program reads (1 GiB); no picture within the library's pixel
/// limits comes near it.
inline constexpr std::size_t maxPictureFileBytes = std::size_t(1) << 30;

/// A source file as read once: its bytes and the modification time of the file they came from.
struct SourceFile
{
    std::string bytes;
    struct timespec modified = {};
};

/// The whole content of a regular file (or a link to one), with its modification time taken from
/// the open file, so both belong to the same file even if the name is given to another meanwhile.
/// Throws as readRegularFile() does.
SourceFile readSourceFile(const std::string& path);

/// The whole content of a regular file (or a link to one). Anything else (a named pipe, a device,
/// a socket, a folder) is refused without blocking. Throws std::runtime_error with the reason.
std::string readRegularFile(const std::string& path);

/// Reads the first frame of the picture file at path. The library gets the file's bytes and a
/// neutral name carrying only the extension, so neither the name nor the content can make it
/// open another file or choose a coder by prefix; an SVG goes to the internal renderer. Library
/// warnings are ignored; an error, or an image without pixels, throws an exception derived from
/// std::exception.
void readPictureFile(Magick::Image& image, const std::string& path);

/// Raised when a picture's data ends early or is damaged where its pixels are stored: the decoder
/// would make up the missing part (a cut-short JPEG comes out with its lower part grey).
class IncompletePictureError : public PictureError
{
public:
    explicit IncompletePictureError(const std::string& text)
        : PictureError(FailureKind::Incomplete, text)
    {
    }
};

/// decodePicture() for compressing: a picture whose decoder reports missing or damaged data
/// (premature end, corrupt entropy-coded data) throws IncompletePictureError instead of being
/// read with made-up pixels. Other warnings are ignored as decodePicture() ignores them.
void decodeCompletePicture(Magick::Image& image, std::string bytes, const std::string& path);

/// readPictureFile() on bytes already read from path; path only names them (its extension helps
/// formats without a signature) and appears in error messages.
void decodePicture(Magick::Image& image, std::string bytes, const std::string& path);

/// A picture's stored size as its header states it; 0 x 0 when the header cannot be read.
struct PictureHeader
{
    std::size_t columns = 0;
    std::size_t rows = 0;
};

/// Reads only the header of the picture held in bytes (read from path) as readPictureFile() would
/// read the picture, first dropping from bytes what that read drops (oversized PNG text). Never
/// throws.
PictureHeader readPictureHeader(std::string& bytes, const std::string& path);

/// The box a preview is fitted into: the stored preview's 395 x 295, or a larger pane's.
struct FitBox
{
    std::size_t columns = 395;
    std::size_t rows = 295;
};

/// The exact size of the preview of a columns x rows picture: fitted into the box by the rule of
/// fitToBox(), at least one pixel each way.
struct PreviewSize
{
    std::size_t columns = 1;
    std::size_t rows = 1;
};
PreviewSize previewSize(std::size_t columns, std::size_t rows, FitBox box = {});

/// As readPictureFile, for a preview of previewSize(): a JPEG is decoded at the smallest scale
/// that still covers its preview once upright, so columns() and rows() may be below the stored
/// size, which baseColumns() and baseRows() keep.
void readPictureForPreview(Magick::Image& image, const std::string& path, FitBox box = {});

/// Encodes the image in its current format and writes the bytes to path, creating or replacing
/// that file (never through a symbolic link). Nothing in the path is interpreted by the library.
/// On failure nothing is left at path and an exception derived from std::exception is thrown.
void writePictureFile(Magick::Image& image, const std::string& path);

/// The bytes writePictureFile() would write; path appears only in error messages.
std::string encodePicture(Magick::Image& image, const std::string& path);

/// Writes the bytes to path as writePictureFile() does, with the same guarantees.
void writeFileBytes(const std::string& path, const std::string& bytes);
