#include "collection/picture_loader.h"

#include "collection/qt_text.h"
#include "engine/compression_mark.h"
#include "engine/image_ops.h"

#include <QImageReader>

#include <filesystem>
#include <system_error>

void loadPictureDetails(PictureRecord& entry)
{
    PictureItem& item = entry.item;
    // Taken first: a change while the file is read shows as a change afterwards.
    entry.sourceStamp = fileStampOf(item.sourcePath);
    const PictureDetails details = readPictureDetails(item.sourcePath, item.previewPath);
    if (details.read) {
        item.originalSize = details.fileSize;
        entry.loadError.clear();
    } else {
        entry.loadError = details.error.empty() ? std::string("unknown error") : details.error;
        entry.loadFailure = details.failure;
    }
    item.width = details.width;
    item.height = details.height;
    if (details.previewWritten) {
        // A picture with transparent parts has its preview in another format, under another name.
        item.previewPath = details.previewPath;
        // The tile draws at most 80 x 80; keeping the bitmap at that size instead of the preview's
        // 395 x 295 keeps thousands of pictures within a few tens of megabytes.
        QImageReader reader(fromUtf8(item.previewPath));
        QSize size = reader.size();
        if (size.width() > tileBitmapSide || size.height() > tileBitmapSide) {
            size.scale(tileBitmapSide, tileBitmapSide, Qt::KeepAspectRatio);
            reader.setScaledSize(size.expandedTo(QSize(1, 1)));
        }
        entry.thumbnail = reader.read();
    }
    // Read once with the details, so the list can tell before any run.
    entry.madeHere = details.read && fileCarriesCompressionMark(item.sourcePath);
    item.isLoaded = true;
}

bool storeLoadedDetails(PictureStore& store, const PictureRecord& loaded)
{
    const bool listed = store.update(loaded.id, [&loaded](PictureRecord& stored) {
        stored.item = loaded.item;
        stored.thumbnail = loaded.thumbnail;
        stored.loadError = loaded.loadError;
        stored.loadFailure = loaded.loadFailure;
        stored.sourceStamp = loaded.sourceStamp;
        stored.madeHere = loaded.madeHere;
    });
    // The removal deleted the preview before the load wrote it, so the load's file is its own.
    if (!listed && !loaded.item.previewPath.empty()) {
        std::error_code ignored;
        std::filesystem::remove(loaded.item.previewPath, ignored);
    }
    return listed;
}
