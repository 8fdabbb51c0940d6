#include "ui/batch_failure_texts.h"

#include "ui/row_texts.h"

#include <QCoreApplication>

#include <algorithm>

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

QString failureLine(const BatchFailure& failure)
{
    return shortName(failure.name) + QCoreApplication::translate("BatchFailures", "：") +
           rowTexts::failureWords(failure.kind);
}

} // namespace

QString runOutputFolder(const RunAccount& account)
{
    const auto withoutSlash = [](QString folder) {
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        return folder;
    };
    if (account.outputFolders.size() == 1)
        return withoutSlash(account.outputFolders.front());
    // Kept subfolders are all under the folder chosen.
    if (!account.outputFolders.empty() && !account.chosenFolder.isEmpty())
        return withoutSlash(account.chosenFolder);
    return {};
}

QString runPlaceLine(const RunAccount& account, bool folderShown)
{
    if (account.outputFolders.empty() || folderShown)
        return {};
    const QString folder = runOutputFolder(account);
    if (folder.isEmpty())
        return QCoreApplication::translate("BatchFailures", "已保存在每张图片旁边");
    return QCoreApplication::translate("BatchFailures", "保存在：%1").arg(folder);
}

bool runEndHasNews(const RunAccount& account, const QString& place)
{
    return !account.failures.empty() || account.firstFrameOnly > 0 || !place.isEmpty();
}

TipTexts runEndTexts(const RunAccount& account, const QString& place)
{
    // Nothing is asked: the account is a notice with the OK button alone.
    TipTexts texts = notice(QString());
    const std::vector<BatchFailure>& failures = account.failures;
    const int failed = static_cast<int>(failures.size());
    const QString animations =
        account.firstFrameOnly > 0
            ? QCoreApplication::translate("BatchFailures", "%1张动图只保留了第一帧")
                  .arg(account.firstFrameOnly)
            : QString();
    if (failed == 0) {
        // A stopped run wrote fewer than it was given.
        texts.message = QCoreApplication::translate("BatchFailures", "%1张图片已压缩完成：")
                            .arg(account.written);
        texts.note1 = place.isEmpty() ? animations : place;
        texts.note2 = place.isEmpty() ? QString() : animations;
        return texts;
    }
    texts.message = QCoreApplication::translate("BatchFailures", "%1张图片中有%2张压缩失败：")
                        .arg(account.total)
                        .arg(failed);
    // A folder that refuses the outputs is fixed by choosing another one: that advice always gets
    // a line, after the failures, since every other picture would fail there too. The animations
    // get the last line.
    QString advice;
    for (const BatchFailure& failure : failures) {
        advice = rowTexts::failureAdvice(failure.kind);
        if (!advice.isEmpty())
            break;
    }
    QString* notes[] = {&texts.note1, &texts.note2, &texts.note3};
    const int lines =
        3 - (advice.isEmpty() ? 0 : 1) - (place.isEmpty() ? 0 : 1) - (animations.isEmpty() ? 0 : 1);
    // With one line left the first failure is named, with none only the message gives the count.
    const int shown = failed <= lines ? failed : std::min(lines, std::max(1, lines - 1));
    for (int i = 0; i < shown; ++i)
        *notes[i] = failureLine(failures[static_cast<std::size_t>(i)]);
    int used = shown;
    if (failed > shown && used < lines)
        *notes[used++] =
            QCoreApplication::translate("BatchFailures", "另有%1张，原因见列表中“压缩失败”的提示")
                .arg(failed - shown);
    if (!advice.isEmpty())
        *notes[used++] = advice;
    if (!place.isEmpty())
        *notes[used++] = place;
    if (!animations.isEmpty())
        *notes[used] = animations;
    return texts;
}
