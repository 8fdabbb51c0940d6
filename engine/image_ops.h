#pragma once

#include <cstdint>
#include <string>

#include "engine/failure_kind.h"
#include "engine/picture_item.h"

namespace Magick {
class Image;
}

// Operations on the image library. Paths are UTF-8. Only the first frame of a multi-frame file is
// read. Warnings of the library never end an operation; its errors are raised as exceptions
// derived from std::exception, except where a function says otherwise. The library expands
// patterns such as "%d" in the names it writes, so written files get names made by the program
// (counter values), never a user's file name.

/// Initialises the image library; call once in every program before any other operation. Each
/// operation of the library then runs on one thread: the programs work on one picture per core,
/// where the library's own threads would only compete with the other pictures.
void initImageLibrary();

/// Bytes of pixels the image library keeps in memory and in mapped files before it turns to disk.
std::uint64_t imageMemoryLimit();

/// Re-encodes the source as PNG (asPng) or JPEG at the library's default quality into destination.
void makeWorkingCopy(const std::string& sourcePath, const std::string& destinationPath, bool asPng);

/// The bytes makeWorkingCopy() writes for a source already read; name appears only in errors.
std::string workingCopyBytes(const Magick::Image& source, bool asPng, const std::string& name);

/// The pixels a JPEG working copy of the source holds before its lossy step: the source at the
/// display gamma. Encoding these instead of the decoded working copy skips one lossy generation.
Magick::Image jpegWorkingPixels(const Magick::Image& source);

/// Re-encodes the input at the quality; the output name's extension decides the written format.
/// Measures the output into the snapshot's compressedSize when a snapshot is given.
void encodeJpeg(const std::string& inputPath, const std::string& outputPath, int quality,
                PictureItem* snapshot);

/// As encodeJpeg, with the format "png" for names without a known extension.
void encodePng(const std::string& inputPath, const std::string& outputPath, int quality,
               PictureItem* snapshot);

/// Re-encodes the input with the format name ("jpg", "png") at the quality; false on any error.
bool convertImage(const std::string& inputPath, const std::string& outputPath,
                  const std::string& format, int quality);

/// encodeJpeg() (format "jpg") or encodePng() (format "png") on a picture already read.
void encodeImage(const Magick::Image& picture, const std::string& outputPath,
                 const std::string& format, int quality, PictureItem* snapshot);

/// The format the library writes for a file of that name: the name's extension when it names a
/// writable format, else the given format.
std::string writtenFormat(const std::string& outputName, const std::string& format);

/// The bytes encodeImage() writes, in the format ("jpg", "png") at the quality; name appears only
/// in errors.
std::string encodeImageBytes(const Magick::Image& picture, const std::string& format, int quality,
                             const std::string& name);

/// What one read of a picture found out, and whether its preview JPEG was written.
struct PictureDetails
{
    bool read = false;           ///< the picture was read, so fileSize is valid
    bool previewWritten = false; ///< the preview exists, at previewPath
    std::uint32_t width = 0;  ///< pixel columns as the picture shows (upright); 0 after any failure
    std::uint32_t height = 0; ///< pixel rows as the picture shows
    std::uint32_t fileSize = 0;               ///< size of the file on disk (core fileSize())
    std::string error;                        ///< the library's message when something failed
    FailureKind failure = FailureKind::Other; ///< the kind of that failure, when there is one
    std::string previewPath; ///< where the preview was written (see writePreview())
};

/// Resizes the image read from a picture to the previewSize() of the upright picture, turns it
/// upright and writes it as a JPEG to previewPath; a picture with transparent pixels is written
/// as a PNG instead, to previewPath with its extension replaced by ".png". Returns the path
/// written.
std::string writePreview(Magick::Image& image, const std::string& previewPath);

/// Reads the picture once and, unless previewPath is empty, writes it upright fitted into
/// 395 x 295 (never enlarged) with writePreview(). Never throws for library errors.
PictureDetails readPictureDetails(const std::string& sourcePath, const std::string& previewPath);
