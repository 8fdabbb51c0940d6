/*
 * Turns a source path into an unloaded list record: names and scratch paths come first, and an
 * unsupported file is returned before it gets an output name.
 */
#include "engine/picture_item.h"

#include "core/app_folders.h"
#include "core/temp_names.h"
#include "core/text_utils.h"
#include "engine/formats.h"

PictureItem buildPictureItem(const std::string& path)
{
    PictureItem item;
    item.sourcePath = path;
    item.previewPath = GetThumbFolder() + nextTempName() + ".jpg";
    item.fileName = fileNameOf(path);
    const std::string rawExtension = extensionOf(item.fileName);
    item.extension = asciiLower(rawExtension);
    item.workPath = GetZipFolder() + item.fileName;
    item.isSupported = isSupportedExtension(item.fileName);
    if (!item.isSupported) {
        return item;
    }
    // The stem keeps its dot, as the raw extension starts after it: "Photo.PNG" gives "Photo." and
    // the output name "Photo.png".
    const std::string stem = item.fileName.substr(0, item.fileName.size() - rawExtension.size());
    if (item.extension == "png") {
        item.isPng = 1;
        item.outputName = stem + "png";
    } else {
        item.outputName = stem + "jpg";
        item.workPath = GetZipFolder() + stem + "jpg";
    }
    return item;
}
