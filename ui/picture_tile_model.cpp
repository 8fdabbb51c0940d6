/*
 * Presents a PictureList as rows and reads each cell from it on request. The model itself keeps
 * the row count it has announced to the views and whether the pictures are suppressed;
 * picturesChanged must be called after the list changes to bring both up to date.
 */
#include "ui/picture_tile_model.h"

#include "collection/picture_list.h"
#include "collection/qt_text.h"
#include "ui/row_texts.h"

#include <QImage>
#include <QStringList>

PictureTileModel::PictureTileModel(const PictureList& pictures, QObject* parent)
    : QAbstractListModel(parent), m_pictures(pictures)
{
}

int PictureTileModel::rowCount(const QModelIndex& parent) const
{
    // The announced count, not the list's current one: views need rows to change only between the
    // begin and end calls.
    return parent.isValid() ? 0 : m_count;
}

QVariant PictureTileModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const PictureItem item = m_pictures.itemAt(index.row());
        return item.isLoaded && !m_suppressed ? fromUtf8(item.fileName) : rowTexts::loading();
    }
    case Qt::ToolTipRole: {
        const PictureEntry entry = m_pictures.at(index.row());
        QStringList lines{fromUtf8(entry.item.fileName)};
        if (!entry.loadError.empty())
            lines << rowTexts::failureReason(fromUtf8(entry.loadError));
        // The extra line is optional, both as a callback and in what it returns.
        if (const QString line = m_tipLine ? m_tipLine(index.row()) : QString(); !line.isEmpty())
            lines << line;
        return lines.join(QLatin1Char('\n'));
    }
    case UnreadableRole:
        // While suppressed, a failed picture reads as loading, in step with the name and the
        // bitmap.
        return !m_suppressed && !m_pictures.at(index.row()).loadError.empty();
    case ThumbnailRole: {
        if (m_suppressed)
            return QImage();
        const PictureEntry entry = m_pictures.at(index.row());
        return entry.item.isLoaded ? entry.thumbnail : QImage();
    }
    case RemoveEnabledRole:
        return canRemove();
    default:
        return {};
    }
}

void PictureTileModel::picturesChanged(bool suppressBitmaps)
{
    // Set before the rows change, because views may read data as soon as they are told.
    m_suppressed = suppressBitmaps;
    const int count = m_pictures.count();
    // Growth is taken as pictures added at the end: from 3 to 5 inserts rows 3 and 4. A smaller
    // count does not tell which rows went, so the model is reset.
    if (count > m_count) {
        beginInsertRows({}, m_count, count - 1);
        m_count = count;
        endInsertRows();
    } else if (count < m_count) {
        beginResetModel();
        m_count = count;
        endResetModel();
    }
    // Also covers changes that leave the count as it was.
    refresh();
}

void PictureTileModel::refresh()
{
    if (m_count > 0)
        emit dataChanged(index(0), index(m_count - 1));
}

bool PictureTileModel::canRemove() const
{
    const int count = m_pictures.count();
    // The last picture decides for every row; an empty list gives false.
    return count > 0 && m_pictures.itemAt(count - 1).isLoaded;
}
