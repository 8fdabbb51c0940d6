#pragma once

#include <QString>

/// The file chooser's filter for adding pictures, built from the supported format table: first
/// "图片" (translated) with every extension the program accepts, then one entry per format
/// family ("JPEG 图片 (*.jpg *.jpeg ...)", "图标", ...), and last "其他格式" with the extensions
/// of no family. Every accepted extension is in exactly one family entry.
QString pictureFileFilter();
