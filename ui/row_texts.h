#pragma once

#include "core/text_utils.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>

/// The texts list rows and tiles show in place of a picture's own values.
namespace rowTexts {

/// The picture's details are still being read.
inline QString loading()
{
    return QCoreApplication::translate("RowTexts", "加载中...");
}
/// The compressed size at the current level is still being worked out.
inline QString estimating()
{
    return QCoreApplication::translate("RowTexts", "计算中...");
}
/// The picture cannot be read; the reason is the row's tooltip.
inline QString unreadable()
{
    return QCoreApplication::translate("RowTexts", "无法读取");
}
/// The batch run could not make this picture's output; the reason is the row's tooltip.
inline QString compressFailed()
{
    return QCoreApplication::translate("RowTexts", "压缩失败");
}
/// No value can be given (no estimate, no size of an unreadable picture).
inline QString noEstimate()
{
    return QStringLiteral("—");
}

/// A picture's size in pixels, "width*height".
inline QString pixelSize(std::uint32_t width, std::uint32_t height)
{
    return QStringLiteral("%1*%2").arg(width).arg(height);
}

/// A size, of one file or a total, as formatSize() gives it ("1.50 MB").
inline QString fileSize(std::uint64_t bytes)
{
    return QString::fromStdString(formatSize(bytes));
}

/// A failure reason as a tooltip shows it: the image library's words without the place in its
/// own source ("... @ error/jpeg.c/ReadJPEGImage/1174"), which tells a user nothing.
inline QString failureReason(const QString& reason)
{
    const qsizetype place = reason.lastIndexOf(QStringLiteral(" @ "));
    return (place > 0 ? reason.left(place) : reason).trimmed();
}

} // namespace rowTexts
