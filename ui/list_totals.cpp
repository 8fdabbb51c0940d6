#include "ui/list_totals.h"

#include "core/text_utils.h"
#include "ui/row_texts.h"

#include <QCoreApplication>

namespace {

// A stopped run leaves pictures it never reached; the account names them.
QString notStartedText(const ListTotals& totals)
{
    if (totals.notStarted == 0)
        return {};
    return QCoreApplication::translate("ListTotals", "，%1 张未开始").arg(totals.notStarted);
}

// Pictures this program made are named apart: no sum holds them, and no run reaches them.
QString leftOutText(const ListTotals& totals)
{
    if (totals.leftOut == 0)
        return {};
    return QCoreApplication::translate("ListTotals", "，另 %1 张已压缩过").arg(totals.leftOut);
}

} // namespace

QString listTotalsText(const ListTotals& totals)
{
    const QString saved =
        QString::fromStdString(formatSavedPercent(totals.originalBytes, totals.resultBytes));
    if (totals.afterRun) {
        QString text;
        // A stopped run's account, or one beside pictures this program made, names more counts;
        // the sizes would not fit beside them.
        if (totals.counted > 0 && (totals.notStarted > 0 || totals.leftOut > 0))
            text = QCoreApplication::translate("ListTotals", "已压缩 %1 张，节省 %2")
                       .arg(totals.counted)
                       .arg(saved);
        else if (totals.counted > 0)
            text = QCoreApplication::translate("ListTotals", "已压缩 %1 张 %2 → %3，节省 %4")
                       .arg(totals.counted)
                       .arg(rowTexts::fileSize(totals.originalBytes),
                            rowTexts::fileSize(totals.resultBytes), saved);
        else if (totals.failed > 0)
            return QCoreApplication::translate("ListTotals", "%1 张压缩失败").arg(totals.failed) +
                   notStartedText(totals) + leftOutText(totals);
        else
            text = QCoreApplication::translate("ListTotals", "已压缩 0 张");
        if (totals.counted > 0 && totals.failed > 0)
            text += QCoreApplication::translate("ListTotals", "，%1 张失败").arg(totals.failed);
        return text + notStartedText(totals) + leftOutText(totals);
    }
    if (totals.pictures == 0)
        return QCoreApplication::translate("ListTotals", "共 0 张");
    // A sum over part of the pictures would pass for the whole: until every estimate is in, only
    // the progress is given.
    if (totals.waiting > 0)
        return QCoreApplication::translate("ListTotals", "共 %1 张，估算中（还差 %2 张）")
            .arg(totals.pictures)
            .arg(totals.waiting);
    if (totals.counted == 0 && totals.leftOut == 0)
        return QCoreApplication::translate("ListTotals", "共 %1 张，均无法压缩")
            .arg(totals.pictures);
    if (totals.counted == 0 && totals.failed == 0)
        return QCoreApplication::translate("ListTotals", "共 %1 张，均已压缩过")
            .arg(totals.pictures);
    if (totals.counted == 0)
        return QCoreApplication::translate("ListTotals", "共 %1 张，%2 张无法压缩")
                   .arg(totals.pictures)
                   .arg(totals.failed) +
               leftOutText(totals);
    // The sums are of the pictures counted; those that cannot be compressed and those this
    // program made are named apart, in place of the sizes, which would not fit beside them.
    // Nothing has run yet: the saving is a forecast, and no picture has failed.
    QString text = totals.leftOut > 0 || totals.failed > 0
                       ? QCoreApplication::translate("ListTotals", "共 %1 张，可省约 %2")
                             .arg(totals.counted)
                             .arg(saved)
                       : QCoreApplication::translate("ListTotals", "共 %1 张 %2 → 约 %3，可省 %4")
                             .arg(totals.counted)
                             .arg(rowTexts::fileSize(totals.originalBytes),
                                  rowTexts::fileSize(totals.resultBytes), saved);
    if (totals.failed > 0)
        text += QCoreApplication::translate("ListTotals", "，另 %1 张无法压缩").arg(totals.failed);
    return text + leftOutText(totals);
}
