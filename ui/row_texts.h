#pragma once

#include "core/text_utils.h"
#include "engine/failure_kind.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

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
/// The picture is an animation: its result holds the first frame only.
inline QString firstFrameOnly()
{
    return QCoreApplication::translate("RowTexts", "动图只保留第一帧");
}
/// This program made the picture: a run leaves it out unless asked to include it.
inline QString alreadyCompressed()
{
    return QCoreApplication::translate("RowTexts", "已压缩过");
}
/// The tooltip line of such a picture.
inline QString alreadyCompressedTip()
{
    return QCoreApplication::translate("RowTexts",
                                       "本软件已压缩过这张图片，压缩时跳过它；右键选择“也压缩这张”"
                                       "可再压缩它，在“设置”中可选择也压缩所有已压缩过的图片。");
}
/// The note of such a picture that a run compresses all the same.
inline QString compressedAgain()
{
    return QCoreApplication::translate("RowTexts", "已压缩过，仍将再压缩");
}
/// No output of the picture gets under the target size; the reason is the row's note and tooltip.
inline QString overTarget()
{
    return QCoreApplication::translate("RowTexts", "超出目标");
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

/// The tooltip line of a picture whose output cannot get under maxBytes, naming the size.
QString targetUnreachableTip(std::uint64_t maxBytes);

/// The note of a picture the target size made smaller, to columns x rows, to get under maxBytes.
QString shrunkToFit(std::size_t columns, std::size_t rows, std::uint64_t maxBytes);

/// Why a picture failed, in plain words of the window's language.
QString failureWords(FailureKind kind);

/// What the person can do about a failure of this kind; empty when nothing helps but another
/// picture.
QString failureAdvice(FailureKind kind);

/// The lines a row's tooltip gives for one failure: the plain reason, the advice if any, and the
/// engine's own words (engineText) for those who want them.
QStringList failureTipLines(FailureKind kind, const std::string& engineText);

} // namespace rowTexts
