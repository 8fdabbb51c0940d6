#pragma once

#include <QString>

#include <string>

/// UTF-8 text below Qt from a QString.
inline std::string toUtf8(const QString& text)
{
    return text.toStdString();
}

/// QString from UTF-8 text below Qt.
inline QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}
