#pragma once

#include <QAbstractListModel>

#include <functional>

class PictureList;

/// The tiles: one per picture of the list, read through the list's locked copies. Window thread.
class PictureTileModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        /// QImage: the tile bitmap; null while loading or suppressed.
        ThumbnailRole = Qt::UserRole + 1,
        /// bool: the close button can be clicked (the last picture has its details).
        RemoveEnabledRole,
        /// bool: the picture was loaded and cannot be read.
        UnreadableRole,
    };

    explicit PictureTileModel(const PictureList& pictures, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    /// Takes the list's current count and draws every tile again; while suppressed no tile shows
    /// a bitmap, as while bitmaps are being destroyed.
    void picturesChanged(bool suppressBitmaps);
    /// Every visible tile is drawn again.
    void refresh();
    /// The remove rule shared by the list and the tiles.
    bool canRemove() const;
    /// A line the tooltip of tile i adds under the name (empty: none).
    void setTipLine(std::function<QString(int)> tipLine) { m_tipLine = std::move(tipLine); }

private:
    const PictureList& m_pictures;
    std::function<QString(int)> m_tipLine;
    int m_count = 0;
    bool m_suppressed = false;
};
