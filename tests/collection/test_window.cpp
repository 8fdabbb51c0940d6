#include "test_window.h"

#include "core/text_utils.h"

void TestWindow::showLoading(int current, int total)
{
    loadingShown = true;
    loadingStates.emplace_back(current, total);
    if (current > 0)
        events << QStringLiteral("progress %1").arg(current - 1);
    if (onShowLoading)
        onShowLoading(current, total);
}

int TestWindow::ask(const CollectionQuestion& question)
{
    questions.push_back(question);
    viewsAtPrompt.emplace_back(selectedRow, rowCount());
    if (answers.empty())
        return 1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

void TestWindow::appendRow()
{
    rows.push_back({loading(), loading(), loading(), estimating()});
}

void TestWindow::setRowDetails(int row, const PictureFacts& details)
{
    rows[row][0] = details.name;
    rows[row][1] = QStringLiteral("%1*%2").arg(details.width).arg(details.height);
    rows[row][2] = QString::fromStdString(formatSize(static_cast<std::uint32_t>(details.fileSize)));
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

void TestWindow::setRowEstimate(int row, const EstimateFacts& estimate)
{
    rows[row][3] = QString::fromStdString(formatSize(static_cast<std::uint32_t>(estimate.bytes)));
    similarities[row] = estimate.similarity;
    events << QStringLiteral("size %1").arg(row);
    if (onEstimate)
        onEstimate(row);
}

void TestWindow::setRowCompressed(int row, std::uint64_t writtenBytes)
{
    rows[row][3] = QString::fromStdString(formatSize(static_cast<std::uint32_t>(writtenBytes)));
    events << QStringLiteral("size %1").arg(row);
}

void TestWindow::setAllEstimating()
{
    for (Row& row : rows)
        row[3] = estimating();
}
