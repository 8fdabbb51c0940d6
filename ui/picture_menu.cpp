#include "ui/picture_menu.h"

#include "collection/picture_collection.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>

PictureMenu::PictureMenu(PictureCollection& collection,
                         const std::vector<QAbstractItemView*>& views, Selection selected,
                         QObject* parent)
    : QObject(parent), m_collection(collection), m_selected(std::move(selected)),
      m_menu(new QMenu(views.front()))
{
    for (QAbstractItemView* view : views) {
        // A click's event reaches the viewport, the menu key's the view that has the focus.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        // The menu key is the platform's; Shift+F10 is the other key people know for it.
        auto* shortcut = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), view);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, view] { popupFromKeyboard(view); });
    }
}

bool PictureMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu)
        return QObject::eventFilter(watched, event);
    // Only the views and their viewports are watched.
    auto* widget = static_cast<QWidget*>(watched);
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    if (!view)
        view = qobject_cast<QAbstractItemView*>(widget->parentWidget());
    const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    if (menuEvent->reason() == QContextMenuEvent::Keyboard)
        popupFromKeyboard(view);
    else if (widget == view->viewport() && view->indexAt(menuEvent->pos()).isValid())
        popup(menuEvent->globalPos());
    return true;
}

void PictureMenu::popupFromKeyboard(QAbstractItemView* view)
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    // The menu acts on the selection; the picture the keys reached is part of it.
    if (!view->selectionModel()->isSelected(current))
        view->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    view->scrollTo(current);
    const QRect rect = view->visualRect(current);
    popup(view->viewport()->mapToGlobal(QPoint(rect.left() + rect.width() / 4, rect.bottom())));
}

void PictureMenu::popup(const QPoint& at)
{
    if (m_collection.isRunning())
        return;
    std::vector<PictureId> ids = m_selected();
    if (ids.empty())
        return;
    const bool everyMadeOneIncluded = m_collection.outputOptions().includeCompressed;
    // The pictures this program made among them, and whether the person included each.
    std::vector<PictureId> madeHere;
    bool allIncluded = true;
    for (const PictureId id : ids) {
        m_collection.store().read(id, [&](const PictureRecord& record) {
            if (!record.madeHere)
                return;
            madeHere.push_back(id);
            allIncluded = allIncluded && record.includedByHand;
        });
    }

    m_menu->clear();
    if (!madeHere.empty()) {
        const QString text =
            madeHere.size() == 1
                ? QCoreApplication::translate("PictureMenu", "也压缩这张")
                : QCoreApplication::translate("PictureMenu", "也压缩这 %1 张").arg(madeHere.size());
        QAction* include = m_menu->addAction(text);
        include->setCheckable(true);
        // With the setting on, every such picture is compressed already; nothing to choose.
        include->setChecked(allIncluded || everyMadeOneIncluded);
        include->setEnabled(!everyMadeOneIncluded);
        connect(include, &QAction::triggered, this,
                [this, madeHere](bool checked) { m_collection.includeByHand(madeHere, checked); });
        m_menu->addSeparator();
    }
    QAction* remove = m_menu->addAction(QCoreApplication::translate("PictureMenu", "删除"));
    connect(remove, &QAction::triggered, this, [this, ids] {
        // After the menu has closed: the question that follows is a window of its own.
        QMetaObject::invokeMethod(
            this, [this, ids] { m_collection.requestRemove(ids); }, Qt::QueuedConnection);
    });
    m_menu->popup(at);
}
