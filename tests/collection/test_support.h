#pragma once

#include <QString>

#include <functional>
#include <ostream>
#include <string>

/// Writes a picture of the given size with Magick++; the file name's extension picks the format.
void makePicture(const std::string& path, int width, int height);

/// Runs the event loop until the condition holds or the deadline passes; true when it held.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 60000);

/// A fresh folder inside the test's temporary data folder.
std::string freshFolder(const std::string& name);

/// Lets GoogleTest print QStrings readably.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
