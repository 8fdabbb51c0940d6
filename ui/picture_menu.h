#pragma once

#include "collection/picture_id.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <vector>

class PictureCollection;
class QAbstractItemView;
class QMenu;

/// The menu of the pictures in the list and the tiles, opened by a right click on a picture, the
/// menu key or Shift+F10: "也压缩这张" includes a picture this program made in the next runs (or
/// leaves it out again), "删除" removes. It acts on every selected picture; a right click outside
/// the selection selects the picture clicked first (the views do). Inert during a run.
class PictureMenu : public QObject
{
    Q_OBJECT

public:
    using Selection = std::function<std::vector<PictureId>()>;

    /// selected gives the pictures the menu acts on, in list order.
    PictureMenu(PictureCollection& collection, const std::vector<QAbstractItemView*>& views,
                Selection selected, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Pops the menu up at `at` (global) for the selected pictures; nothing during a run or
    /// without a picture.
    void popup(const QPoint& at);
    /// From the keyboard: under the current picture of view.
    void popupFromKeyboard(QAbstractItemView* view);

    PictureCollection& m_collection;
    Selection m_selected;
    QMenu* m_menu;
};
