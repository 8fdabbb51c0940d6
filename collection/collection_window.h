#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

/// A picture whose output a batch run could not make, and why.
struct BatchFailure
{
    QString name;
    QString reason; ///< the engine's words
};

/// What is known of a loaded picture; the window decides how to show it.
struct PictureFacts
{
    QString name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t fileSize = 0;
};

/// What the estimation found for a picture at the current level.
struct EstimateFacts
{
    std::uint64_t bytes = 0; ///< the size a run at the level writes
    double similarity = 0;   ///< luma SSIM of that output to the source; 1 = identical
};

/// A question or notice the collection puts to the user; the window words it.
struct CollectionQuestion
{
    enum Kind
    {
        UnsupportedFile,       ///< the one chosen file is no supported picture
        AllChosenUnsupported,  ///< none of the chosen files is a supported picture
        SomeChosenUnsupported, ///< `count` of the chosen files are not supported pictures
        FolderSomeUnsupported, ///< `count` files in `folder` are not supported pictures
        FolderNoneSupported,   ///< `folder` holds no supported picture
        DropHoldsNoPicture,    ///< nothing dropped is a picture or a folder
        ConfirmRemove,         ///< remove one picture from the list?
        ConfirmClear           ///< clear the whole list?
    };
    CollectionQuestion(Kind kind, int count = 0, QString folder = {})
        : kind(kind), count(count), folder(std::move(folder))
    {
    }

    Kind kind;
    int count;
    QString folder;
};

/// What the window hands a batch run when it starts.
struct BatchRequest
{
    int level = 5;
    /// Where the outputs go; empty: next to their sources.
    QString outputFolder;
};

/// What the picture collection needs from the main window. Called on the window thread only.
class CollectionWindow
{
public:
    virtual ~CollectionWindow() = default;

    /// Progress dialog in the state (current, total) selects; see LoadingDlg.
    virtual void showLoading(int current, int total) = 0;
    virtual void hideLoading() = 0;
    /// Modal prompt with OK and cancel; returns 1 for OK.
    virtual int ask(const CollectionQuestion& question) = 0;
    /// The open-file dialog with multiple selection; empty when cancelled.
    virtual QStringList chooseFiles() = 0;
    /// Shows a folder in the file manager.
    virtual void openFolder(const QString& folder) = 0;
    /// Asks the window to close again once control is back in its event loop.
    virtual void requestClose() = 0;

    /// List rows: name, pixel size, original size, estimated size.
    virtual int rowCount() const = 0;
    /// A new row whose details are still being read and whose estimate is being worked out.
    virtual void appendRow() = 0;
    virtual void setRowDetails(int row, const PictureFacts& details) = 0;
    /// Picture `row` cannot be read, for `reason` (the image library's words).
    virtual void setRowUnreadable(int row, const QString& name, const QString& reason) = 0;
    virtual void setRowEstimate(int row, const EstimateFacts& estimate) = 0;
    /// The batch run wrote picture `row`'s output, `writtenBytes` long.
    virtual void setRowCompressed(int row, std::uint64_t writtenBytes) = 0;
    /// No compressed size can be worked out for picture `row`.
    virtual void setRowNoEstimate(int row) = 0;
    /// The batch run could not make the output of picture `row`, for `reason`.
    virtual void setRowCompressFailed(int row, const QString& reason) = 0;
    /// A batch run over `pictureCount` pictures has ended with these failures, in list order
    /// (never empty). Called once the progress display is gone.
    virtual void reportBatchFailures(const std::vector<BatchFailure>& failures,
                                     int pictureCount) = 0;
    /// Every readable row's estimate is being worked out again.
    virtual void setAllEstimating() = 0;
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
