#pragma once

#include <QString>
#include <QStringList>

#include <vector>

/// A picture whose output a batch run could not make, and why.
struct BatchFailure
{
    QString name;
    QString reason; ///< the engine's words
};

/// What the picture collection needs from the main window. Called on the window thread only.
class CollectionWindow
{
public:
    virtual ~CollectionWindow() = default;

    /// Progress dialog in the state (current, total) selects; see LoadingDlg.
    virtual void showLoading(int current, int total) = 0;
    virtual void hideLoading() = 0;
    /// Modal prompt titled "提示" with "确定" and "取消"; returns 1 for OK.
    virtual int prompt(const QString& message, const QString& note1 = {}) = 0;
    /// The open-file dialog with multiple selection; empty when cancelled.
    virtual QStringList chooseFiles() = 0;
    /// Shows a folder in the file manager.
    virtual void openFolder(const QString& folder) = 0;
    /// Asks the window to close again once control is back in its event loop.
    virtual void requestClose() = 0;

    /// Output next to the sources (false) or into outputFolder() (true).
    virtual bool customFolderChecked() const = 0;
    virtual QString outputFolder() const = 0;
    /// The compression level shown next to the slider.
    virtual QString levelText() const = 0;

    /// List rows: name, pixel size, original size, estimated size.
    virtual int rowCount() const = 0;
    virtual void appendRow(const QString& name, const QString& pixelSize,
                           const QString& originalSize, const QString& estimatedSize) = 0;
    virtual void setRowDetails(int row, const QString& name, const QString& pixelSize,
                               const QString& originalSize) = 0;
    /// Picture `row` cannot be read, for `reason` (the image library's words).
    virtual void setRowUnreadable(int row, const QString& name, const QString& reason) = 0;
    virtual void setRowEstimate(int row, const QString& estimatedSize) = 0;
    /// No compressed size can be worked out for picture `row`.
    virtual void setRowNoEstimate(int row) = 0;
    /// The batch run could not make the output of picture `row`, for `reason`.
    virtual void setRowCompressFailed(int row, const QString& reason) = 0;
    /// A batch run over `pictureCount` pictures has ended with these failures, in list order
    /// (never empty). Called once the progress display is gone.
    virtual void reportBatchFailures(const std::vector<BatchFailure>& failures, int pictureCount) = 0;
    virtual void setAllEstimates(const QString& estimatedSize) = 0;
    virtual void removeRow(int row) = 0;
    virtual void clearRows() = 0;
    /// Tells the tile view the pictures changed; with suppress set it draws no bitmaps meanwhile.
    virtual void tilesChanged(bool suppressBitmaps) = 0;

    /// Count label, both views and the selection of row i.
    virtual void refreshViews(int index) = 0;
    /// Preview pane for picture i, clamped; the empty pane when there are none.
    virtual void showPreview(int index) = 0;
    /// Selects row i of the list view without a selection notification.
    virtual void selectListRow(int index) = 0;
    virtual void selectTile(int index) = 0;
    /// Page 0 (start page) or page 1 (pictures) of the main tab.
    virtual void selectMainPage(int page) = 0;
};
