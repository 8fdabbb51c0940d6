#pragma once

#include <cstdint>
#include <string>

/// One listed picture; paths are UTF-8. The list's bitmap lives beside it in the collection.
struct PictureItem
{
    std::string workPath;   ///< working-copy scratch folder + file name (".jpg" unless a PNG)
    std::string extension;  ///< text after the last "." of fileName, lower-cased
    std::string outputName; ///< fileName with the extension "png" or "jpg"
    std::string fileName;   ///< text after the last "/" of sourcePath
    std::string sourcePath; ///< the path as added; the key for duplicates
    /// thumbnail scratch folder + counter value + ".jpg"; ".png" once loaded when the picture has
    /// transparent parts
    std::string previewPath;
    std::string addedFolder; ///< the folder the user added that holds it; empty for a file added
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t originalSize = 0;
    std::uint32_t compressedSize = 0; ///< set by the encoders in the compressor's own copy
    bool isSupported = false;
    bool isLoaded = false;
    int isPng = 0;
};

/// The record of a file path, not loaded yet; draws one tempNameCounter value for previewPath.
PictureItem buildPictureItem(const std::string& path);
