#include "test_window.h"

void TestWindow::showLoading(int current, int total)
{
    loadingShown = true;
    loadingStates.emplace_back(current, total);
    if (current > 0)
        events << QStringLiteral("progress %1").arg(current - 1);
    if (onShowLoading)
        onShowLoading(current, total);
}

int TestWindow::prompt(const QString& message, const QString& note1)
{
    prompts.emplace_back(message, note1);
    viewsAtPrompt.emplace_back(selectedRow, rowCount());
    if (answers.empty())
        return 1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

void TestWindow::appendRow(const QString& name, const QString& pixelSize,
                           const QString& originalSize, const QString& estimatedSize)
{
    rows.push_back({name, pixelSize, originalSize, estimatedSize});
}

void TestWindow::setRowDetails(int row, const QString& name, const QString& pixelSize,
                               const QString& originalSize)
{
    rows[row][0] = name;
    rows[row][1] = pixelSize;
    rows[row][2] = originalSize;
    events << QStringLiteral("loaded %1").arg(row);
}

void TestWindow::setRowUnreadable(int row, const QString& name, const QString& reason)
{
    rows[row][0] = name;
    rows[row][1] = QStringLiteral("unreadable: ") + reason;
    events << QStringLiteral("loaded %1").arg(row);
}

void TestWindow::setRowNoEstimate(int row)
{
    rows[row][3] = QStringLiteral("no estimate");
    events << QStringLiteral("no size %1").arg(row);
}

void TestWindow::setRowCompressFailed(int row, const QString& reason)
{
    rows[row][3] = QStringLiteral("failed: ") + reason;
    events << QStringLiteral("failed %1").arg(row);
}

void TestWindow::setRowEstimate(int row, const QString& estimatedSize)
{
    rows[row][3] = estimatedSize;
    events << QStringLiteral("size %1").arg(row);
}

void TestWindow::setAllEstimates(const QString& estimatedSize)
{
    for (Row& row : rows)
        row[3] = estimatedSize;
}
