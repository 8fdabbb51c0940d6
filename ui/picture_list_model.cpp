#include "ui/picture_list_model.h"

#include <QCoreApplication>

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
        return cellText(row, NameColumn);
    if (role == Qt::ToolTipRole) {
        QStringList lines{cellText(row, NameColumn)};
        for (const QString& reason : {row.loadFailure, row.compressFailure}) {
            if (!reason.isEmpty())
                lines << reason;
        }
        return lines.join(QLatin1Char('\n'));
    }
    if (role == RemoveEnabledRole)
        return m_canRemove();
    if (role == CellTextRole + int(RemoveColumn))
        return QCoreApplication::translate("PictureListModel", "删除");
    if (role >= CellTextRole && role < CellTextRole + int(RemoveColumn))
        return cellText(row, role - CellTextRole);
    if (role >= CellFailedRole && role < CellFailedRole + int(RemoveColumn))
        return cellFailed(row, role - CellFailedRole);
    return {};
}

QString PictureListModel::cellText(const Row& row, int column)
{
    if (column == EstimatedSizeColumn) {
        switch (row.estimate) {
        case Estimate::Estimating:
            return rowTexts::estimating();
        case Estimate::Known:
            return rowTexts::fileSize(row.estimatedBytes);
        case Estimate::None:
            return rowTexts::noEstimate();
        case Estimate::CompressFailed:
            return rowTexts::compressFailed();
        }
        return {};
    }
    if (row.details == Details::Loading)
        return rowTexts::loading();
    if (column == NameColumn)
        return row.picture.name;
    if (row.details == Details::Unreadable)
        return column == PixelSizeColumn ? rowTexts::unreadable() : rowTexts::noEstimate();
    return column == PixelSizeColumn ? rowTexts::pixelSize(row.picture.width, row.picture.height)
                                     : rowTexts::fileSize(row.picture.fileSize);
}

bool PictureListModel::cellFailed(const Row& row, int column)
{
    if (column == PixelSizeColumn)
        return row.details == Details::Unreadable;
    return column == EstimatedSizeColumn && row.estimate == Estimate::CompressFailed;
}

void PictureListModel::rowChanged(int row)
{
    emit dataChanged(index(row), index(row));
}

void PictureListModel::appendRow()
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_rows.emplace_back();
    endInsertRows();
}

void PictureListModel::setRowDetails(int row, const PictureFacts& details)
{
    if (!validRow(row))
        return;
    Row& changed = m_rows[static_cast<std::size_t>(row)];
    changed.details = Details::Loaded;
    changed.picture = details;
    changed.loadFailure.clear();
    rowChanged(row);
}

void PictureListModel::setRowUnreadable(int row, const QString& name, const QString& reason)
{
    if (!validRow(row))
        return;
    Row& changed = m_rows[static_cast<std::size_t>(row)];
    changed.details = Details::Unreadable;
    changed.picture = PictureFacts{name};
    changed.estimate = Estimate::None;
    changed.loadFailure = reason;
    rowChanged(row);
}

void PictureListModel::setRowEstimate(int row, std::uint64_t estimatedBytes)
{
    if (!validRow(row))
        return;
    Row& changed = m_rows[static_cast<std::size_t>(row)];
    changed.estimate = Estimate::Known;
    changed.estimatedBytes = estimatedBytes;
    changed.compressFailure.clear();
    rowChanged(row);
}

void PictureListModel::setRowNoEstimate(int row)
{
    if (!validRow(row))
        return;
    Row& changed = m_rows[static_cast<std::size_t>(row)];
    changed.estimate = Estimate::None;
    changed.compressFailure.clear();
    rowChanged(row);
}

void PictureListModel::setRowCompressFailed(int row, const QString& reason)
{
    if (!validRow(row))
        return;
    Row& changed = m_rows[static_cast<std::size_t>(row)];
    changed.estimate = Estimate::CompressFailed;
    changed.compressFailure = reason;
    rowChanged(row);
}

void PictureListModel::setAllEstimating()
{
    for (Row& row : m_rows) {
        if (row.details == Details::Unreadable)
            continue;
        row.estimate = Estimate::Estimating;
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
    return cellText(m_rows[static_cast<std::size_t>(row)], column);
}
