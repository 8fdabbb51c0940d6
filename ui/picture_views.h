#pragma once

#include "collection/collection_window.h"

#include <QObject>

#include <functional>

class CMainDlg;
class PictureList;
class PictureListModel;
class PictureTileModel;
class QAbstractItemView;

/// The main window's side of the picture collection: the list and tile views with their models
/// and delegates, the count label, the preview pane and the main page, reached by their layout
/// names; prompts, choosers and links go through the window's prompt seam.
class PictureViews : public QObject, public CollectionWindow
{
    Q_OBJECT

public:
    PictureViews(CMainDlg& window, const PictureList& pictures);
    ~PictureViews() override;

    PictureListModel& listModel() { return *m_listModel; }
    PictureTileModel& tileModel() { return *m_tileModel; }
    /// Leaves room for the list's scroll bar in the list header while one is shown.
    void layoutListHeader();

    void showLoading(int current, int total) override;
    void hideLoading() override;
    int prompt(const QString& message, const QString& note1) override;
    QStringList chooseFiles() override;
    void openFolder(const QString& folder) override;
    void requestClose() override;
    bool customFolderChecked() const override;
    QString outputFolder() const override;
    QString levelText() const override;

    int rowCount() const override;
    void appendRow(const QString& name, const QString& pixelSize, const QString& originalSize,
                   const QString& estimatedSize) override;
    void setRowDetails(int row, const QString& name, const QString& pixelSize,
                       const QString& originalSize) override;
    void setRowUnreadable(int row, const QString& name, const QString& reason) override;
    void setRowEstimate(int row, const QString& estimatedSize) override;
    void setRowNoEstimate(int row) override;
    void setRowCompressFailed(int row, const QString& reason) override;
    void reportBatchFailures(const std::vector<BatchFailure>& failures, int pictureCount) override;
    void setAllEstimates(const QString& estimatedSize) override;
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
    void onItemClicked(int row);

    CMainDlg& m_window;
    const PictureList& m_pictures;
    PictureTileModel* m_tileModel;
    PictureListModel* m_listModel;
    QAbstractItemView* m_listView;
    QAbstractItemView* m_tileView;
};
