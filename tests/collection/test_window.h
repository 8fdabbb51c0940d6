#pragma once

#include "collection/collection_window.h"

#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

/// The window side of the collection kept in memory: rows, prompts, progress states and pages
/// are recorded so tests can check what a person would have seen.
class TestWindow : public CollectionWindow
{
public:
    static QString loading() { return QStringLiteral("loading"); }
    static QString estimating() { return QStringLiteral("estimating"); }

    using Row = std::array<QString, 4>;

    void showLoading(int current, int total) override;
    void hideLoading() override
    {
        loadingShown = false;
        ++hides;
    }
    int ask(const CollectionQuestion& question) override;
    QStringList chooseFiles() override { return chosenFiles; }
    void openFolder(const QString& folder) override { openedFolders << folder; }
    void requestClose() override { ++closeRequests; }

    int rowCount() const override { return static_cast<int>(rows.size()); }
    /// Recorded as loading, loading, loading, estimating.
    void appendRow() override;
    /// Recorded as name, "width*height" and the size as formatSize gives it.
    void setRowDetails(int row, const PictureFacts& details) override;
    /// Recorded as the pixel-size text "unreadable: " + reason, and as a load event.
    void setRowUnreadable(int row, const QString& name, const QString& reason) override;
    /// Recorded as the size as formatSize gives it, and the similarity by row.
    void setRowEstimate(int row, const EstimateFacts& estimate) override;
    /// Recorded as the size as formatSize gives it.
    void setRowCompressed(int row, std::uint64_t writtenBytes) override;
    /// Recorded as the estimated-size text "no estimate".
    void setRowNoEstimate(int row) override;
    /// Recorded as the estimated-size text "failed: " + reason.
    void setRowCompressFailed(int row, const QString& reason) override;
    void reportBatchFailures(const std::vector<BatchFailure>& failures, int pictureCount) override
    {
        failureReports.push_back({failures, pictureCount});
    }
    void setAllEstimating() override;
    void removeRow(int row) override { rows.erase(rows.begin() + row); }
    void clearRows() override { rows.clear(); }
    void tilesChanged(bool) override {}
    void refreshViews(int index) override
    {
        selectedRow = index;
        ++refreshes;
    }
    void showPreview(int index) override { previewed = index; }
    void selectListRow(int index) override { selectedRow = index; }
    void selectTile(int) override {}
    void selectMainPage(int page) override { mainPage = page; }

    std::vector<Row> rows;
    /// The similarity each row's last estimate brought.
    std::map<int, double> similarities;
    /// "loaded i", "size i", "progress i", in arrival order.
    QStringList events;
    std::vector<CollectionQuestion> questions;
    /// Each batch failure report with its picture count.
    std::vector<std::pair<std::vector<BatchFailure>, int>> failureReports;
    std::deque<int> answers; ///< prompt results to give, then 1
    std::vector<std::pair<int, int>> loadingStates;
    std::function<void(int, int)> onShowLoading;
    /// Called with the row after each estimate is shown, while the worker that sent it waits.
    std::function<void(int)> onEstimate;
    QStringList chosenFiles;
    QStringList openedFolders;
    bool loadingShown = false;
    int hides = 0;
    int closeRequests = 0;
    /// What the tests' batch runs are started with.
    BatchRequest batch;
    int selectedRow = -1;
    int refreshes = 0;
    /// selectedRow and the row count when each question was asked.
    std::vector<std::pair<int, int>> viewsAtPrompt;
    int previewed = -2;
    int mainPage = 0;
};
