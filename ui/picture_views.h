#pragma once

#include "collection/collection_window.h"

#include <QList>
#include <QObject>

#include <functional>

class CMainDlg;
class CompareView;
class ComparedPreview;
class PictureList;
class PictureListModel;
class PictureTileModel;
class QAbstractItemView;
class QFrame;
class QLabel;
class QStackedWidget;

/// The controls of the main window that show the pictures.
struct PictureViewWidgets
{
    QAbstractItemView* list;  ///< `lv_test1`
    QAbstractItemView* tiles; ///< `tv_thumb`
    QLabel* count;            ///< `text_imgNum`
    QFrame* previewPane;      ///< `bg1_preview`
    CompareView* preview;     ///< `img_preview`
    QLabel* previewLoading;   ///< `text_pre_loading`
    QWidget* listHeader;      ///< `header_lv`
    /// The titles over the pixel-size, original-size and compressed-size cells.
    QList<QWidget*> sizeTitles;
    QStackedWidget* mainPages; ///< `tab_main`
};

/// The main window's side of the picture collection: the list and tile views with their models
/// and delegates, the count label, the preview pane and the main page; every text the pictures
/// show is worded here. Prompts, choosers and links go through the window's prompt seam.
class PictureViews : public QObject, public CollectionWindow
{
    Q_OBJECT

public:
    PictureViews(CMainDlg& window, const PictureViewWidgets& widgets, const PictureList& pictures);
    ~PictureViews() override;

    PictureListModel& listModel() { return *m_listModel; }
    PictureTileModel& tileModel() { return *m_tileModel; }
    /// The selected picture is compared with its result through compared from now on.
    void attachComparedPreview(ComparedPreview& compared);
    /// Leaves room for the list's scroll bar in the list header while one is shown.
    void layoutListHeader();

    void showLoading(int current, int total) override;
    void hideLoading() override;
    int ask(const CollectionQuestion& question) override;
    QStringList chooseFiles() override;
    void openFolder(const QString& folder) override;
    void requestClose() override;

    int rowCount() const override;
    void appendRow() override;
    void setRowDetails(int row, const PictureFacts& details) override;
    void setRowUnreadable(int row, const QString& name, const QString& reason) override;
    void setRowEstimate(int row, const EstimateFacts& estimate) override;
    void setRowCompressed(int row, std::uint64_t writtenBytes) override;
    void setRowNoEstimate(int row) override;
    void setRowCompressFailed(int row, const QString& reason) override;
    void reportBatchFailures(const std::vector<BatchFailure>& failures, int pictureCount) override;
    void setAllEstimating() override;
    void removeRow(int row) override;
    void clearRows() override;
    void tilesChanged(bool suppressBitmaps) override;
    void refreshViews(int index) override;
    void showPreview(int index) override;
    void selectListRow(int index) override;
    void selectTile(int index) override;
    void selectMainPage(int page) override;

signals:
    /// A remove cell or tile close button was clicked (delivered after the click has ended).
    void removeRequested(int index);

private:
    void selectIn(QAbstractItemView* view, int row);
    /// The count label sums up the rows as they stand.
    void showTotals();
    void onItemClicked(int row);

    CMainDlg& m_window;
    PictureViewWidgets m_widgets;
    const PictureList& m_pictures;
    PictureTileModel* m_tileModel;
    PictureListModel* m_listModel;
    QAbstractItemView* m_listView;
    QAbstractItemView* m_tileView;
    ComparedPreview* m_compared = nullptr;
};
