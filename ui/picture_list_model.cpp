#include "ui/picture_list_model.h"

#include "ui/row_texts.h"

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
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return row.texts[NameColumn];
    if (role == Qt::ToolTipRole) {
        QStringList lines{row.texts[NameColumn]};
        for (const QString& reason : {row.loadFailure, row.compressFailure}) {
            if (!reason.isEmpty())
                lines << reason;
        }
        return lines.join(QLatin1Char('\n'));
    }
    if (role == RemoveEnabledRole)
        return m_canRemove();
    if (role == CellTextRole + int(RemoveColumn))
        return QStringLiteral("删除");
    if (role >= CellTextRole && role < CellTextRole + int(RemoveColumn))
        return row.texts[static_cast<std::size_t>(role - CellTextRole)];
    if (role >= CellFailedRole && role < CellFailedRole + int(RemoveColumn))
        return row.failed[static_cast<std::size_t>(role - CellFailedRole)];
    return {};
}

void PictureListModel::rowChanged(int row)
{
    emit dataChanged(index(row), index(row));
}

void PictureListModel::appendRow(const QString& name, const QString& pixelSize,
                                 const QString& originalSize, const QString& estimatedSize)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    Row added;
    added.texts = {name, pixelSize, originalSize, estimatedSize};
    m_rows.push_back(std::move(added));
    endInsertRows();
}

void PictureListModel::setRowDetails(int row, const QString& name, const QString& pixelSize,
                                     const QString& originalSize)
{
    if (!validRow(row))
        return;
    Row& changed = m_rows[static_cast<std::size_t>(row)];
    changed.texts[NameColumn] = name;
    changed.texts[PixelSizeColumn] = pixelSize;
    changed.texts[OriginalSizeColumn] = originalSize;
    changed.failed[PixelSizeColumn] = false;
    changed.unreadable = false;
    changed.loadFailure.clear();
    rowChanged(row);
}

void PictureListModel::setRowUnreadable(int row, const QString& name, const QString& reason)
{
    if (!validRow(row))
        return;
    Row& changed = m_rows[static_cast<std::size_t>(row)];
    changed.texts[NameColumn] = name;
    changed.texts[PixelSizeColumn] = rowTexts::unreadable();
    changed.texts[OriginalSizeColumn] = rowTexts::noEstimate();
    changed.texts[EstimatedSizeColumn] = rowTexts::noEstimate();
    changed.failed[PixelSizeColumn] = true;
    changed.unreadable = true;
    changed.loadFailure = reason;
    rowChanged(row);
}

void PictureListModel::setRowEstimate(int row, const QString& estimatedSize)
{
    if (!validRow(row))
        return;
    Row& changed = m_rows[static_cast<std::size_t>(row)];
    changed.texts[EstimatedSizeColumn] = estimatedSize;
    changed.failed[EstimatedSizeColumn] = false;
    changed.compressFailure.clear();
    rowChanged(row);
}

void PictureListModel::setRowCompressFailed(int row, const QString& reason)
{
    if (!validRow(row))
        return;
    Row& changed = m_rows[static_cast<std::size_t>(row)];
    changed.texts[EstimatedSizeColumn] = rowTexts::compressFailed();
    changed.failed[EstimatedSizeColumn] = true;
    changed.compressFailure = reason;
    rowChanged(row);
}

void PictureListModel::setAllEstimates(const QString& estimatedSize)
{
    for (Row& row : m_rows) {
        if (row.unreadable)
            continue;
        row.texts[EstimatedSizeColumn] = estimatedSize;
        row.failed[EstimatedSizeColumn] = false;
        row.compressFailure.clear();
    }
    if (!m_rows.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

void PictureListModel::removeRowAt(int row)
{
    if (!validRow(row))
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
    if (!validRow(row) || column < 0 || column >= RemoveColumn)
        return {};
    return m_rows[static_cast<std::size_t>(row)].texts[static_cast<std::size_t>(column)];
}
