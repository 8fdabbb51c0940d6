/*
 * Words the notes and tooltip lines for pictures that failed or had to meet a target size.
 * failureTipLines puts a whole tooltip together: failureWords gives the reason, failureAdvice a
 * remedy where there is one, and the engine's text can make the reason more exact and add a last
 * line.
 */
#include "ui/row_texts.h"

namespace rowTexts {

namespace {

// In the unit the target was given in.
QString targetText(std::uint64_t maxBytes)
{
    constexpr std::uint64_t kilo = 1024;
    // A whole number of KB is shown in KB however large it is: 512000 bytes give "500 KB" and
    // 2097152 give "2048 KB". Other values, such as 1000000, go through fileSize().
    return maxBytes % kilo == 0 ? QStringLiteral("%1 KB").arg(maxBytes / kilo) : fileSize(maxBytes);
}

} // namespace

QString targetUnreachableTip(std::uint64_t maxBytes)
{
    return QCoreApplication::translate("RowTexts", "即使缩小尺寸，也无法压缩到 %1 以内")
        .arg(targetText(maxBytes));
}

QString shrunkToFit(std::size_t columns, std::size_t rows, std::uint64_t maxBytes)
{
    return QCoreApplication::translate("RowTexts", "已缩小到 %1 x %2 以符合 %3")
        .arg(columns)
        .arg(rows)
        .arg(targetText(maxBytes));
}

QString failureWords(FailureKind kind)
{
    switch (kind) {
    case FailureKind::SourceMissing:
        return QCoreApplication::translate("RowTexts", "文件已不存在");
    case FailureKind::SourceUnreadable:
        return QCoreApplication::translate("RowTexts", "无法读取此文件");
    case FailureKind::Damaged:
        return QCoreApplication::translate("RowTexts", "文件已损坏或不是图片");
    case FailureKind::Incomplete:
        return QCoreApplication::translate("RowTexts", "文件不完整或已损坏");
    case FailureKind::Unsupported:
        return QCoreApplication::translate("RowTexts", "不支持此图片格式");
    case FailureKind::TooLarge:
        return QCoreApplication::translate("RowTexts", "图片太大，无法处理");
    case FailureKind::FolderNotWritable:
        return QCoreApplication::translate("RowTexts", "无法写入输出文件夹");
    case FailureKind::DiskFull:
        return QCoreApplication::translate("RowTexts", "磁盘空间不足");
    case FailureKind::NoFreeName:
        return QCoreApplication::translate("RowTexts", "输出文件夹中同名文件太多");
    case FailureKind::TargetUnreachable:
        return QCoreApplication::translate("RowTexts", "无法压缩到目标大小以内");
    case FailureKind::Other:
        // Leaves the switch for the general wording below, which also serves a value that no case
        // matches.
        break;
    }
    return QCoreApplication::translate("RowTexts", "处理时出错");
}

QString failureAdvice(FailureKind kind)
{
    switch (kind) {
    case FailureKind::FolderNotWritable:
    case FailureKind::NoFreeName:
        return QCoreApplication::translate("RowTexts", "请选择其他输出文件夹");
    case FailureKind::DiskFull:
        return QCoreApplication::translate("RowTexts", "请清理磁盘或选择其他输出文件夹");
    // An empty text means no advice, and failureTipLines then leaves the line out.
    default:
        return {};
    }
}

QStringList failureTipLines(FailureKind kind, const std::string& engineText)
{
    QStringList lines{failureWords(kind)};
    // When megapixel figures can be had from the engine's text, they replace the general reason
    // whatever the kind is, so the tooltip still starts with a single reason line.
    if (const std::optional<MegapixelExcess> excess = megapixelExcess(engineText)) {
        lines.front() = QCoreApplication::translate("RowTexts", "图片太大：%1 百万像素（上限 %2）")
                            .arg(excess->megapixels)
                            .arg(excess->limit);
    }
    const QString advice = failureAdvice(kind);
    if (!advice.isEmpty())
        lines << advice;
    const QString detail = QString::fromStdString(failureDetail(engineText));
    if (!detail.isEmpty())
        lines << detail;
    return lines;
}

} // namespace rowTexts
