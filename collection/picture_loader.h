#pragma once

#include "collection/picture_store.h"

/// Side of the square the tile view draws a picture's bitmap in.
constexpr int tileBitmapSide = 80;

/// Loads pixel size, file size, size text, preview file and tile bitmap into a copy of a record.
/// Worker thread. A picture that cannot be read keeps width and height 0 and gets its loadError;
/// in every case the entry is marked loaded afterwards.
void loadPictureDetails(PictureRecord& record);

/// Keeps what loadPictureDetails found in the store. When the picture was removed meanwhile,
/// nothing is kept and the preview file the load wrote is deleted; false then.
bool storeLoadedDetails(PictureStore& store, const PictureRecord& loaded);
