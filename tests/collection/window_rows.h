#pragma once

// Reading the real main window's list in window tests: cells by column, rows by name, and
// whether the pictures have settled.

#include "collection/picture_collection.h"
#include "main_dlg.h"
#include "ui/picture_list_model.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QString>

#include <Magick++.h>

namespace windowRows {

/// A picture of the pattern ("plasma:fractal", "xc:white", ...) written by the name's extension.
inline void makePicture(const QString& path, int width, int height, const char* pattern)
{
    Magick::Image image;
    image.size(Magick::Geometry(width, height));
    image.read(pattern);
    image.write(path.toStdString());
}

inline QAbstractItemModel* rows(CMainDlg& window)
{
    return window.findChild<QListView*>("lv_test1")->model();
}

/// The text of a cell (a PictureListModel::Column) of a row.
inline QString cell(CMainDlg& window, int row, int column)
{
    return rows(window)->index(row, 0).data(PictureListModel::CellTextRole + column).toString();
}

/// The first row showing this name; -1 when none does.
inline int rowNamed(CMainDlg& window, const QString& name)
{
    for (int row = 0; row < rows(window)->rowCount(); ++row) {
        if (cell(window, row, PictureListModel::NameColumn) == name)
            return row;
    }
    return -1;
}

/// True once there are rows, each with its details and estimate, and no work waits.
inline bool settled(CMainDlg& window)
{
    const int count = rows(window)->rowCount();
    for (int row = 0; row < count; ++row) {
        for (int column :
             {int(PictureListModel::PixelSizeColumn), int(PictureListModel::EstimatedSizeColumn)}) {
            const QString text = cell(window, row, column);
            if (text == QStringLiteral("加载中...") || text == QStringLiteral("计算中..."))
                return false;
        }
    }
    return count > 0 && !window.collection().isWorking();
}

} // namespace windowRows
