#pragma once

// Before Magick++: the library declares assert() inside its own namespace when <assert.h> comes
// first through it, which breaks GoogleTest's use of assert() in debug builds.
#include <cassert>

#include <Magick++.h>

#include <cstdint>
#include <string>

namespace fixtures {

/// A fresh folder removed with everything inside when the object goes away; path() ends in "/".
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

/// Makes the folder "deep" in parent with folders nested inside it until their path is longer than
/// the system allows (PATH_MAX); returns the path of "deep".
std::string makeFolderPastPathLimit(const std::string& parent);

/// A smooth colour gradient (with a transparent corner when withAlpha), written in the format
/// given ("png", "jpeg", ...) or else by the name's extension.
void writeGradient(const std::string& path, int width, int height, bool withAlpha = false,
                   const std::string& format = {});

/// Pixels picked at random from 24 colours (a transparent corner when withAlpha), stored as a
/// full-colour PNG: a palette PNG of it is far smaller.
void writePosterized(const std::string& path, int width, int height, bool withAlpha = false);

/// Deterministic full-colour noise that no 256-colour palette represents well.
void writeNoise(const std::string& path, int width, int height, std::uint32_t seed = 1);

/// A gradient written as JPEG at the given quality, whatever the name's extension.
void writeJpeg(const std::string& path, int width, int height, int quality);

/// An animated GIF of the given number of frames.
void writeGif(const std::string& path, int frames);

/// A picture of the given number of frames (blue and red in turn) in format ("gif", "webp"),
/// whatever the name's extension; one frame makes a still picture.
void writeAnimation(const std::string& path, int frames, const std::string& format);

/// Appends to a PNG an ancillary text chunk with a wrong checksum: decoders warn about it and go
/// on.
void addBadTextChunk(const std::string& path);

std::string readBytes(const std::string& path);

/// True when both files exist and hold the same bytes.
bool sameBytes(const std::string& pathA, const std::string& pathB);
void writeBytes(const std::string& path, const std::string& bytes);

/// True when the file starts with the JPEG or PNG signature.
bool isJpegFile(const std::string& path);
bool isPngFile(const std::string& path);

/// PNG colour type from the header (3 = palette), or -1 when the file is no PNG.
int pngColourType(const std::string& path);

/// The picture read from the file's bytes: the program's image policy lets the library read no
/// file by name.
Magick::Image readImage(const std::string& path);

/// Number of frames the image library reads from the file; 0 when it cannot read it.
std::size_t frameCount(const std::string& path);

/// Entries of a folder (names only), hidden ones included.
std::size_t entryCount(const std::string& folder);

} // namespace fixtures
