#pragma once

#include <QString>

/// The texts list rows and tiles show in place of a picture's own values.
namespace rowTexts {

/// The picture's details are still being read.
inline QString loading() { return QStringLiteral("加载中..."); }
/// The compressed size at the current level is still being worked out.
inline QString estimating() { return QStringLiteral("计算中..."); }
/// The picture cannot be read; the reason is the row's tooltip.
inline QString unreadable() { return QStringLiteral("无法读取"); }
/// The batch run could not make this picture's output; the reason is the row's tooltip.
inline QString compressFailed() { return QStringLiteral("压缩失败"); }
/// No value can be given (no estimate, no size of an unreadable picture).
inline QString noEstimate() { return QStringLiteral("—"); }

/// A failure reason as a tooltip shows it: the image library's words without the place in its
/// own source ("... @ error/jpeg.c/ReadJPEGImage/1174"), which tells a user nothing.
inline QString failureReason(const QString& reason)
{
    const qsizetype place = reason.lastIndexOf(QStringLiteral(" @ "));
    return (place > 0 ? reason.left(place) : reason).trimmed();
}

} // namespace rowTexts
