#pragma once

#include "collection/collection_window.h"

#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

/// The window side of the collection kept in memory: rows, prompts, progress states and pages
/// are recorded so tests can check what a person would have seen.
class TestWindow : public CollectionWindow
{
public:
    using Row = std::array<QString, 4>;

    void showLoading(int current, int total) override;
    void hideLoading() override { loadingShown = false; ++hides; }
    int prompt(const QString& message, const QString& note1) override;
    QStringList chooseFiles() override { return chosenFiles; }
    void openFolder(const QString& folder) override { openedFolders << folder; }
    void requestClose() override { ++closeRequests; }
    bool customFolderChecked() const override { return customFolder; }
    QString outputFolder() const override { return customOutput; }
    QString levelText() const override { return level; }

    int rowCount() const override { return static_cast<int>(rows.size()); }
    void appendRow(const QString& name, const QString& pixelSize, const QString& originalSize,
                   const QString& estimatedSize) override;
    void setRowDetails(int row, const QString& name, const QString& pixelSize,
                       const QString& originalSize) override;
    /// Recorded as the pixel-size text "unreadable: " + reason, and as a load event.
    void setRowUnreadable(int row, const QString& name, const QString& reason) override;
    void setRowEstimate(int row, const QString& estimatedSize) override;
    /// Recorded as the estimated-size text "no estimate".
    void setRowNoEstimate(int row) override;
    /// Recorded as the estimated-size text "failed: " + reason.
    void setRowCompressFailed(int row, const QString& reason) override;
    void reportBatchFailures(const std::vector<BatchFailure>& failures, int pictureCount) override
    {
        failureReports.push_back({failures, pictureCount});
    }
    void setAllEstimates(const QString& estimatedSize) override;
    void removeRow(int row) override { rows.erase(rows.begin() + row); }
    void clearRows() override { rows.clear(); }
    void tilesChanged(bool) override {}
    void refreshViews(int index) override { selectedRow = index; ++refreshes; }
    void showPreview(int index) override { previewed = index; }
    void selectListRow(int index) override { selectedRow = index; }
    void selectTile(int) override {}
    void selectMainPage(int page) override { mainPage = page; }

    std::vector<Row> rows;
    /// "loaded i", "size i", "progress i", in arrival order.
    QStringList events;
    std::vector<std::pair<QString, QString>> prompts;
    /// Each batch failure report with its picture count.
    std::vector<std::pair<std::vector<BatchFailure>, int>> failureReports;
    std::deque<int> answers; ///< prompt results to give, then 1
    std::vector<std::pair<int, int>> loadingStates;
    std::function<void(int, int)> onShowLoading;
    QStringList chosenFiles;
    QStringList openedFolders;
    bool loadingShown = false;
    int hides = 0;
    int closeRequests = 0;
    bool customFolder = false;
    QString customOutput;
    QString level = QStringLiteral("5");
    int selectedRow = -1;
    int refreshes = 0;
    /// selectedRow and the row count when each prompt was shown.
    std::vector<std::pair<int, int>> viewsAtPrompt;
    int previewed = -2;
    int mainPage = 0;
};
