#include "ui/list_totals.h"

#include "core/text_utils.h"
#include "ui/row_texts.h"

#include <QCoreApplication>

QString listTotalsText(const ListTotals& totals)
{
    if (totals.afterRun && totals.counted == 0)
        return QCoreApplication::translate("ListTotals", "%1 张压缩失败").arg(totals.failed);
    if (totals.afterRun) {
        QString text = QCoreApplication::translate("ListTotals", "已压缩 %1 张 %2 → %3，节省 %4%")
                           .arg(totals.counted)
                           .arg(rowTexts::fileSize(totals.originalBytes),
                                rowTexts::fileSize(totals.resultBytes))
                           .arg(savedPercent(totals.originalBytes, totals.resultBytes));
        if (totals.failed > 0)
            text += QCoreApplication::translate("ListTotals", "，%1 张失败").arg(totals.failed);
        return text;
    }
    if (totals.pictures == 0)
        return QCoreApplication::translate("ListTotals", "共 0 张");
    // A sum over part of the pictures would pass for the whole: until every estimate is in, only
    // the progress is given.
    if (totals.waiting > 0)
        return QCoreApplication::translate("ListTotals", "共 %1 张，估算中（还差 %2 张）")
            .arg(totals.pictures)
            .arg(totals.waiting);
    if (totals.counted == 0)
        return QCoreApplication::translate("ListTotals", "共 %1 张，均无法压缩")
            .arg(totals.pictures);
    // The sums are of the pictures counted; the failed ones are named apart.
    QString text =
        QCoreApplication::translate("ListTotals", "共 %1 张 %2 → 约 %3，节省 %4%")
            .arg(totals.counted)
            .arg(rowTexts::fileSize(totals.originalBytes), rowTexts::fileSize(totals.resultBytes))
            .arg(savedPercent(totals.originalBytes, totals.resultBytes));
    if (totals.failed > 0)
        text += QCoreApplication::translate("ListTotals", "，另 %1 张失败").arg(totals.failed);
    return text;
}
