#include "ui/picture_list_model.h"

PictureListModel::PictureListModel(std::function<bool()> canRemove, QObject* parent)
    : QAbstractListModel(parent), m_canRemove(std::move(canRemove))
{
}

int PictureListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant PictureListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto& row = m_rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return row[NameColumn];
    if (role == RemoveEnabledRole)
        return m_canRemove();
    if (role == CellTextRole + int(RemoveColumn))
        return QStringLiteral("删除");
    if (role >= CellTextRole && role < CellTextRole + int(RemoveColumn))
        return row[static_cast<std::size_t>(role - CellTextRole)];
    return {};
}

void PictureListModel::appendRow(const QString& name, const QString& pixelSize,
                                 const QString& originalSize, const QString& estimatedSize)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_rows.push_back({name, pixelSize, originalSize, estimatedSize});
    endInsertRows();
}

void PictureListModel::setRowDetails(int row, const QString& name, const QString& pixelSize,
                                     const QString& originalSize)
{
    if (row < 0 || row >= rowCount())
        return;
    auto& texts = m_rows[static_cast<std::size_t>(row)];
    texts[NameColumn] = name;
    texts[PixelSizeColumn] = pixelSize;
    texts[OriginalSizeColumn] = originalSize;
    emit dataChanged(index(row), index(row));
}

void PictureListModel::setRowEstimate(int row, const QString& estimatedSize)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rows[static_cast<std::size_t>(row)][EstimatedSizeColumn] = estimatedSize;
    emit dataChanged(index(row), index(row), {CellTextRole + int(EstimatedSizeColumn)});
}

void PictureListModel::setAllEstimates(const QString& estimatedSize)
{
    for (auto& row : m_rows)
        row[EstimatedSizeColumn] = estimatedSize;
    if (!m_rows.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {CellTextRole + int(EstimatedSizeColumn)});
}

void PictureListModel::removeRowAt(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void PictureListModel::clearRows()
{
    beginResetModel();
    m_rows = {};
    endResetModel();
}

void PictureListModel::refresh()
{
    if (!m_rows.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

QString PictureListModel::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= RemoveColumn)
        return {};
    return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}
