#include "ui/picture_list_model.h"

#include <QCoreApplication>

#include "ui/row_texts.h"
#include "ui/similarity_words.h"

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
        if (row.estimate == Estimate::Known)
            lines << similarityWords::tipLine(row.similarity);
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
    if (role == SimilarityWordRole)
        return row.estimate == Estimate::Known
                   ? similarityWords::word(similarityWords::bandOf(row.similarity))
                   : QString();
    if (role == SimilarityVisibleRole)
        return row.estimate == Estimate::Known &&
               similarityWords::bandOf(row.similarity) == SimilarityBand::Visible;
    return {};
}

QString PictureListModel::cellText(const Row& row, int column)
{
    if (column == EstimatedSizeColumn) {
        switch (row.estimate) {
        case Estimate::Estimating:
            return rowTexts::estimating();
        case Estimate::Known:
        case Estimate::Compressed:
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
    m_afterRun = false;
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

void PictureListModel::setRowEstimate(int row, const EstimateFacts& estimate)
{
    if (!validRow(row))
        return;
    Row& changed = m_rows[static_cast<std::size_t>(row)];
    changed.estimate = Estimate::Known;
    changed.estimatedBytes = estimate.bytes;
    changed.similarity = estimate.similarity;
    changed.compressFailure.clear();
    rowChanged(row);
}

void PictureListModel::setRowCompressed(int row, std::uint64_t writtenBytes)
{
    if (!validRow(row))
        return;
    Row& changed = m_rows[static_cast<std::size_t>(row)];
    changed.estimate = Estimate::Compressed;
    changed.estimatedBytes = writtenBytes;
    changed.compressFailure.clear();
    m_afterRun = true;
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
    m_afterRun = true;
    rowChanged(row);
}

void PictureListModel::setAllEstimating()
{
    m_afterRun = false;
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
    m_afterRun = false;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void PictureListModel::clearRows()
{
    m_afterRun = false;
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

QString PictureListModel::similarityTip(int row) const
{
    if (!validRow(row))
        return {};
    const Row& shown = m_rows[static_cast<std::size_t>(row)];
    return shown.estimate == Estimate::Known ? similarityWords::tipLine(shown.similarity)
                                             : QString();
}

ListTotals PictureListModel::totals() const
{
    ListTotals totals;
    totals.pictures = rowCount();
    totals.afterRun = m_afterRun;
    for (const Row& row : m_rows) {
        if (m_afterRun) {
            // The run's own account: what it wrote and what it could not make.
            if (row.estimate == Estimate::CompressFailed) {
                ++totals.failed;
            } else if (row.estimate == Estimate::Compressed) {
                ++totals.counted;
                totals.originalBytes += row.picture.fileSize;
                totals.resultBytes += row.estimatedBytes;
            }
            continue;
        }
        if (row.details == Details::Unreadable || row.estimate == Estimate::None ||
            row.estimate == Estimate::CompressFailed) {
            ++totals.failed;
        } else if (row.details == Details::Loading || row.estimate == Estimate::Estimating) {
            ++totals.waiting;
        } else {
            // An estimate, or the size a run at this level wrote.
            ++totals.counted;
            totals.originalBytes += row.picture.fileSize;
            totals.resultBytes += row.estimatedBytes;
        }
    }
    return totals;
}
