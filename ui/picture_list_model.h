#pragma once

#include <QAbstractListModel>
#include <QString>

#include <array>
#include <functional>
#include <vector>

/// Rows of the list view: the four texts each picture shows, filled in as its details and sizes
/// arrive, plus the remove cell. A row that failed says so in its cells and gives the reason in
/// its tooltip. Window thread only.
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

    /// canRemove answers the enable rule of the remove cells.
    explicit PictureListModel(std::function<bool()> canRemove, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void appendRow(const QString& name, const QString& pixelSize, const QString& originalSize,
                   const QString& estimatedSize);
    void setRowDetails(int row, const QString& name, const QString& pixelSize,
                       const QString& originalSize);
    /// The picture cannot be read: its size cells say so and `reason` joins the tooltip.
    void setRowUnreadable(int row, const QString& name, const QString& reason);
    void setRowEstimate(int row, const QString& estimatedSize);
    /// The batch run could not make the picture's output: its estimated size says so.
    void setRowCompressFailed(int row, const QString& reason);
    /// Every readable row's estimated size; unreadable rows keep theirs.
    void setAllEstimates(const QString& estimatedSize);
    void removeRowAt(int row);
    void clearRows();
    /// Every visible cell is drawn again (texts and enable states).
    void refresh();

    QString text(int row, int column) const;

private:
    struct Row
    {
        std::array<QString, 4> texts;
        std::array<bool, 4> failed{};
        bool unreadable = false;
        QString loadFailure;
        QString compressFailure;
    };

    bool validRow(int row) const { return row >= 0 && row < rowCount(); }
    void rowChanged(int row);

    std::function<bool()> m_canRemove;
    std::vector<Row> m_rows;
};
