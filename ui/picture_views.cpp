#include "ui/picture_views.h"

#include "skin_style.h"

#include "collection/picture_collection.h"
#include "collection/qt_text.h"
#include "ui/compare_view.h"
#include "ui/list_sort_titles.h"
#include "ui/list_totals.h"
#include "ui/picture_list_delegate.h"
#include "ui/picture_list_model.h"
#include "ui/picture_menu.h"
#include "ui/picture_tile_delegate.h"
#include "ui/resize_follower.h"
#include "ui/row_texts.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>

#include <algorithm>

PictureViews::PictureViews(PictureCollection& collection, const PictureViewWidgets& widgets,
                           QObject* parent)
    : QObject(parent), m_collection(collection), m_widgets(widgets),
      m_model(new PictureListModel(collection, this)), m_listView(widgets.list),
      m_tileView(widgets.tiles)
{
    auto* listDelegate = new PictureListDelegate(m_listView);
    m_listView->setModel(m_model);
    m_listView->setItemDelegate(listDelegate);

    auto* tileDelegate = new PictureTileDelegate(m_tileView);
    m_tileView->setModel(m_model);
    // One selection for both views: the picture selected in one is the one selected in the other.
    QItemSelectionModel* tileSelection = m_tileView->selectionModel();
    m_tileView->setSelectionModel(m_listView->selectionModel());
    delete tileSelection;
    m_tileView->setItemDelegate(tileDelegate);
    // Several pictures can be picked (shift and control clicks) to remove them at once.
    m_listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tileView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (auto* tiles = qobject_cast<QListView*>(m_tileView)) {
        // Uniform sizes keep the layout cheap with thousands of tiles.
        tiles->setUniformItemSizes(true);
        tiles->setFlow(QListView::LeftToRight);
        tiles->setWrapping(true);
        tiles->setResizeMode(QListView::Adjust);
        // The tiles share the width out among themselves rather than leave a strip at the right.
        new ResizeFollower(
            tiles->viewport(),
            [tiles] {
                // The view wraps its rows short of a scroll bar's width, shown or not, and never
                // lets a tile touch the last pixel.
                const int width = tiles->width() - 2 * tiles->frameWidth() -
                                  tiles->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                              tiles->verticalScrollBar()) -
                                  1;
                const int columns = std::max(1, width / PictureTileDelegate::tileWidth);
                const QSize grid(std::max(PictureTileDelegate::tileWidth, width / columns),
                                 PictureTileDelegate::tileHeight);
                if (tiles->gridSize() != grid)
                    tiles->setGridSize(grid);
            },
            this);
    }

    // Queued: the prompt that follows must not run inside the view's mouse handling.
    const auto removeAt = [this](int row) { emit removeRequested(m_model->idAt(row)); };
    connect(listDelegate, &PictureListDelegate::removeClicked, this, removeAt,
            Qt::QueuedConnection);
    connect(tileDelegate, &PictureTileDelegate::removeClicked, this, removeAt,
            Qt::QueuedConnection);
    // The preview shows the selected picture, however it was selected: a click, the arrow keys,
    // or a neighbour taking the place of a removed picture.
    connect(m_listView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { showPreview(m_model->idAt(current.row())); });
    connect(m_model, &PictureListModel::totalsChanged, this, &PictureViews::showTotals);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &PictureViews::afterRowsChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &PictureViews::afterRowsChanged);
    // After a sort the picture on show stays selected, and in sight.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        const QModelIndex current = m_listView->selectionModel()->currentIndex();
        m_listView->scrollTo(current);
        m_tileView->scrollTo(current);
    });
    // A click beside the pictures lets go of them, as in a file manager.
    m_listView->viewport()->installEventFilter(this);
    m_tileView->viewport()->installEventFilter(this);
    new ListSortTitles(collection, widgets.sortTitles, this);
    new PictureMenu(
        collection, {m_listView, m_tileView}, [this] { return selectedPictures(); }, this);

    const CollectionEvents* events = &collection.events();
    connect(events, &CollectionEvents::addEnded, this, [this](PictureId first) {
        if (first == 0)
            return;
        m_widgets.mainPages->setCurrentIndex(1);
        selectPicture(first);
    });
    // The stored preview and the picture's size arrive with its details, and go when its file
    // changed, until they are read again.
    for (const auto event : {&CollectionEvents::detailsRead, &CollectionEvents::sourceChanged}) {
        connect(events, event, this, [this](PictureId id) {
            if (id == m_previewed)
                showPreview(id);
        });
    }
    ComparedPreview& compared = collection.comparedPreview();
    compared.setView(m_widgets.preview);
    m_widgets.preview->setRegionWanted(
        [&compared](const QRect& region) { compared.requestRegion(region); });
    // A larger pane (a maximised window) gets pictures decoded for its size.
    new ResizeFollower(
        m_widgets.preview,
        [this] { m_collection.comparedPreview().setFitBox(m_widgets.preview->fitBox()); }, this);
    // The cells follow the viewport's width, which changes with the scroll bar and, for changes
    // made while the tiles show, only once the list is shown again.
    new ResizeFollower(
        m_listView->viewport(), [this] { layoutListHeader(); }, this);
    layoutListHeader();
    showTotals();
}

PictureViews::~PictureViews()
{
    // The views outlive this object by a moment while the window goes down.
    m_collection.comparedPreview().setView(nullptr);
    m_tileView->setModel(nullptr);
    m_listView->setModel(nullptr);
}

void PictureViews::selectPicture(PictureId id)
{
    const int row = m_model->rowOf(id);
    if (row < 0)
        return;
    const QModelIndex index = m_model->index(row);
    m_listView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    m_listView->scrollTo(index);
    m_tileView->scrollTo(index);
    // Selecting the picture already selected changes nothing, but it may not be on show yet.
    showPreview(id);
}

void PictureViews::selectAll()
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    QItemSelectionModel* selection = m_listView->selectionModel();
    if (!selection->currentIndex().isValid())
        selection->setCurrentIndex(m_model->index(0), QItemSelectionModel::NoUpdate);
    selection->select(QItemSelection(m_model->index(0), m_model->index(rows - 1)),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::vector<PictureId> PictureViews::selectedPictures() const
{
    QModelIndexList rows = m_listView->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<PictureId> ids;
    ids.reserve(static_cast<std::size_t>(rows.size()));
    for (const QModelIndex& row : rows)
        ids.push_back(m_model->idAt(row.row()));
    return ids;
}

bool PictureViews::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    const auto* press = static_cast<QMouseEvent*>(event);
    const bool inList = watched == m_listView->viewport();
    QAbstractItemView* view = inList ? m_listView : m_tileView;
    if (press->button() != Qt::LeftButton || (!inList && watched != m_tileView->viewport()) ||
        view->indexAt(press->position().toPoint()).isValid())
        return false;
    // Shift and Ctrl clicks beside the pictures keep what they hold, as the views do.
    if (press->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    QItemSelectionModel* selection = m_listView->selectionModel();
    selection->clearSelection();
    selection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    return false;
}

void PictureViews::afterRowsChanged()
{
    showTotals();
    layoutListHeader();
    // A neighbour taking a removed picture's place is highlighted as well as shown.
    QItemSelectionModel* selection = m_listView->selectionModel();
    if (const QModelIndex current = selection->currentIndex();
        current.isValid() && !selection->hasSelection())
        selection->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (m_model->rowCount() == 0) {
        showPreview(0);
        m_widgets.mainPages->setCurrentIndex(0);
    }
}

void PictureViews::showTotals()
{
    m_widgets.count->setText(listTotalsText(m_model->totals()));
}

void PictureViews::showPreview(PictureId id)
{
    m_previewed = id;
    QImage standIn;
    const std::optional<PictureRecord> record =
        id == 0 ? std::nullopt : m_collection.store().record(id);
    const bool unreadable = record && !record->loadError.empty();
    // The stored preview exists once the picture is loaded and readable.
    if (record && record->item.isLoaded && !unreadable)
        standIn.load(fromUtf8(record->item.previewPath));
    m_widgets.preview->setVisible(!standIn.isNull());
    m_widgets.previewLoading->setVisible(standIn.isNull());
    m_widgets.previewLoading->setText(
        unreadable ? rowTexts::unreadable()
        : record   ? rowTexts::loading()
                 : QCoreApplication::translate("PictureViews", "点击一张图片，在这里预览它"));
    setSkin(m_widgets.previewPane, standIn.isNull() ? QStringLiteral("_skin.empty_background.bg")
                                                    : QStringLiteral("_skin.black_bg"));
    ComparedPreview& compared = m_collection.comparedPreview();
    if (standIn.isNull()) {
        m_widgets.preview->clearPicture();
        compared.clear();
        return;
    }
    const PictureItem& item = record->item;
    if (compared.isShowing(item))
        return;
    m_widgets.preview->startPicture(
        standIn, QSize(static_cast<int>(item.width), static_cast<int>(item.height)));
    compared.show(item);
}

void PictureViews::layoutListHeader()
{
    // The header leaves free what lies right of the cells, the scroll bar while one shows. Read
    // from the viewport's geometry: a hidden list's scroll bar never counts as visible.
    const QRect cells = m_listView->viewport()->geometry();
    const int room = std::max(0, m_listView->width() - cells.x() - cells.width());
    if (QLayout* header = m_widgets.listHeader->layout()) {
        QMargins margins = header->contentsMargins();
        margins.setRight(room);
        header->setContentsMargins(margins);
    }
    // The size titles stand over cells as wide as the rows draw them; the name title takes the
    // rest, as the name cells do.
    m_listView->ensurePolished();
    const int sizeWidth = PictureListDelegate::sizeColumnWidth(m_listView->fontMetrics());
    for (QWidget* title : m_widgets.sizeTitles)
        title->setFixedWidth(sizeWidth);
}
