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

FailureKind kindOf(const BatchFailure& failure)
{
    return failureKindOf(failure.reason.toStdString());
}

QString failureLine(const BatchFailure& failure)
{
    return shortName(failure.name) + QCoreApplication::translate("BatchFailures", "：") +
           rowTexts::failureWords(kindOf(failure));
}

} // namespace

TipTexts batchFailureTexts(const std::vector<BatchFailure>& failures, int pictureCount)
{
    TipTexts texts;
    const int failed = static_cast<int>(failures.size());
    texts.message = QCoreApplication::translate("BatchFailures", "%1张图片中有%2张压缩失败：")
                        .arg(pictureCount)
                        .arg(failed);
    // A folder that refuses the outputs is fixed by choosing another one: that advice always gets
    // a line, after the failures, since every other picture would fail there too.
    QString advice;
    for (const BatchFailure& failure : failures) {
        advice = rowTexts::failureAdvice(kindOf(failure));
        if (!advice.isEmpty())
            break;
    }
    QString* notes[] = {&texts.note1, &texts.note2, &texts.note3};
    const int lines = advice.isEmpty() ? 3 : 2;
    const int shown = failed <= lines ? failed : lines - 1;
    for (int i = 0; i < shown; ++i)
        *notes[i] = failureLine(failures[static_cast<std::size_t>(i)]);
    int used = shown;
    if (failed > shown)
        *notes[used++] =
            QCoreApplication::translate("BatchFailures", "另有%1张，原因见列表中“压缩失败”的提示")
                .arg(failed - shown);
    if (!advice.isEmpty())
        *notes[used] = advice;
    return texts;
}
