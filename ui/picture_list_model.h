#pragma once

#include "collection/collection_window.h"
#include "ui/list_totals.h"

#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

/// Rows of the list view: what is known of each picture, filled in as its details and sizes
/// arrive and worded only when a cell is drawn, plus the remove cell. A row that failed says so in
/// its cells and gives the reason in its tooltip. Window thread only.
class PictureListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    /// The cells of a row, left to right, as the list header names them.
    enum Column
    {
        NameColumn,
        PixelSizeColumn,
        OriginalSizeColumn,
        EstimatedSizeColumn,
        RemoveColumn,
        ColumnCount
    };
    /// QString: the text of the cell given by role - CellTextRole (a Column).
    static constexpr int CellTextRole = Qt::UserRole + 1;
    /// bool: the remove cell can be clicked (the last picture has its details).
    static constexpr int RemoveEnabledRole = CellTextRole + int(ColumnCount);
    /// bool: the cell given by role - CellFailedRole tells of a failure.
    static constexpr int CellFailedRole = RemoveEnabledRole + 1;
    /// QString: the word for how far the estimate's result is from its source; empty when the row
    /// has no estimate.
    static constexpr int SimilarityWordRole = CellFailedRole + int(ColumnCount);
    /// bool: the change at the level is visible, so the row is marked.
    static constexpr int SimilarityVisibleRole = SimilarityWordRole + 1;

    /// canRemove answers the enable rule of the remove cells.
    explicit PictureListModel(std::function<bool()> canRemove, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    /// A row still loading, its estimate being worked out.
    void appendRow();
    void setRowDetails(int row, const PictureFacts& details);
    /// The picture cannot be read: its size cells say so and `reason` joins the tooltip.
    void setRowUnreadable(int row, const QString& name, const QString& reason);
    void setRowEstimate(int row, const EstimateFacts& estimate);
    /// The batch run wrote the picture's output, writtenBytes long.
    void setRowCompressed(int row, std::uint64_t writtenBytes);
    /// No compressed size can be given for the picture.
    void setRowNoEstimate(int row);
    /// The batch run could not make the picture's output: its estimated size says so.
    void setRowCompressFailed(int row, const QString& reason);
    /// Every readable row's estimate is being worked out again; unreadable rows keep theirs.
    void setAllEstimating();
    void removeRowAt(int row);
    void clearRows();
    /// Every visible cell is drawn again (texts and enable states).
    void refresh();

    QString text(int row, int column) const;
    /// The tooltip line of a row's similarity; empty when it has no estimate.
    QString similarityTip(int row) const;
    /// What the list header sums up.
    ListTotals totals() const;

private:
    enum class Details
    {
        Loading,
        Loaded,
        Unreadable
    };
    enum class Estimate
    {
        Estimating,
        Known,
        None,
        CompressFailed,
        Compressed
    };
    struct Row
    {
        Details details = Details::Loading;
        PictureFacts picture;
        Estimate estimate = Estimate::Estimating;
        /// The estimate, or the size the batch run wrote
        std::uint64_t estimatedBytes = 0;
        double similarity = 0;
        QString loadFailure;
        QString compressFailure;
    };

    static QString cellText(const Row& row, int column);
    static bool cellFailed(const Row& row, int column);

    bool validRow(int row) const { return row >= 0 && row < rowCount(); }
    void rowChanged(int row);

    std::function<bool()> m_canRemove;
    std::vector<Row> m_rows;
    // A batch run has reported on rows since the estimates were last asked for: the header sums
    // up the run.
    bool m_afterRun = false;
};
