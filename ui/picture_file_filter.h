#pragma once

#include <QString>

/// The file chooser's filter for adding pictures, built from the supported format table: first
/// "所有图片" (translated) with every extension the program accepts, then one entry per
/// extension in alphabetical order, e.g. "WEBP (*.webp)".
QString pictureFileFilter();
