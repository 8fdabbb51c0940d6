#include "ui/batch_failure_texts.h"

#include <QCoreApplication>

#include "ui/row_texts.h"

namespace {

// The prompt's lines are short: a long name is cut in its middle so the reason stays in view.
constexpr int longestName = 16;

QString shortName(const QString& name)
{
    if (name.size() <= longestName)
        return name;
    const int tail = longestName / 2;
    return name.left(longestName - tail - 1) + QChar(0x2026) + name.right(tail);
}

// The cause alone: what comes before it names the file that could not be made, usually a
// temporary name in a long path; the whole reason is in the row's tooltip.
QString briefReason(const QString& reason)
{
    const QString whole = rowTexts::failureReason(reason);
    const qsizetype cause = whole.lastIndexOf(QStringLiteral(": "));
    return cause >= 0 && cause + 2 < whole.size() ? whole.mid(cause + 2) : whole;
}

QString failureLine(const BatchFailure& failure)
{
    return shortName(failure.name) + QCoreApplication::translate("BatchFailures", "：") +
           briefReason(failure.reason);
}

} // namespace

TipTexts batchFailureTexts(const std::vector<BatchFailure>& failures, int pictureCount)
{
    TipTexts texts;
    const int failed = static_cast<int>(failures.size());
    texts.message = QCoreApplication::translate("BatchFailures", "%1张图片中有%2张压缩失败：")
                        .arg(pictureCount)
                        .arg(failed);
    QString* notes[] = {&texts.note1, &texts.note2, &texts.note3};
    const int shown = failed <= 3 ? failed : 2;
    for (int i = 0; i < shown; ++i)
        *notes[i] = failureLine(failures[static_cast<std::size_t>(i)]);
    if (failed > 3)
        texts.note3 =
            QCoreApplication::translate("BatchFailures", "另有%1张，原因见列表中“压缩失败”的提示")
                .arg(failed - shown);
    return texts;
}
