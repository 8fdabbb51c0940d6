#pragma once

#include <QAbstractListModel>
#include <QString>

#include <array>
#include <functional>
#include <vector>

/// Rows of the list view: the four texts each picture shows, filled in as its details and sizes
/// arrive, plus the remove cell. Window thread only.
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

    /// canRemove answers the enable rule of the remove cells.
    explicit PictureListModel(std::function<bool()> canRemove, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void appendRow(const QString& name, const QString& pixelSize, const QString& originalSize,
                   const QString& estimatedSize);
    void setRowDetails(int row, const QString& name, const QString& pixelSize,
                       const QString& originalSize);
    void setRowEstimate(int row, const QString& estimatedSize);
    void setAllEstimates(const QString& estimatedSize);
    void removeRowAt(int row);
    void clearRows();
    /// Every visible cell is drawn again (texts and enable states).
    void refresh();

    QString text(int row, int column) const;

private:
    std::function<bool()> m_canRemove;
    std::vector<std::array<QString, 4>> m_rows;
};
