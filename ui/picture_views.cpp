#include "ui/picture_views.h"

#include "main_dlg.h"
#include "skin_style.h"

#include "collection/picture_list.h"
#include "collection/qt_text.h"
#include "ui/batch_failure_texts.h"
#include "ui/compare_view.h"
#include "ui/list_totals.h"
#include "ui/picture_file_filter.h"
#include "ui/picture_list_delegate.h"
#include "ui/picture_list_model.h"
#include "ui/picture_tile_delegate.h"
#include "ui/picture_tile_model.h"
#include "ui/question_texts.h"
#include "ui/row_texts.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QUrl>

#include <algorithm>

PictureViews::PictureViews(CMainDlg& window, const PictureViewWidgets& widgets,
                           const PictureList& pictures)
    : m_window(window), m_widgets(widgets), m_pictures(pictures),
      m_tileModel(new PictureTileModel(pictures, this)),
      m_listModel(new PictureListModel([this] { return m_tileModel->canRemove(); }, this)),
      m_listView(widgets.list), m_tileView(widgets.tiles)
{
    m_tileModel->setTipLine([this](int row) { return m_listModel->similarityTip(row); });
    auto* listDelegate = new PictureListDelegate(m_listView);
    m_listView->setModel(m_listModel);
    m_listView->setItemDelegate(listDelegate);
    // Queued: the prompt that follows must not run inside the view's mouse handling.
    connect(listDelegate, &PictureListDelegate::removeClicked, this, &PictureViews::removeRequested,
            Qt::QueuedConnection);
    connect(m_listView, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { onItemClicked(index.row()); });

    auto* tileDelegate = new PictureTileDelegate(m_tileView);
    m_tileView->setModel(m_tileModel);
    m_tileView->setItemDelegate(tileDelegate);
    if (auto* tiles = qobject_cast<QListView*>(m_tileView)) {
        // Uniform sizes keep the layout cheap with thousands of tiles.
        tiles->setUniformItemSizes(true);
        tiles->setFlow(QListView::LeftToRight);
        tiles->setWrapping(true);
        tiles->setResizeMode(QListView::Adjust);
    }
    connect(tileDelegate, &PictureTileDelegate::removeClicked, this, &PictureViews::removeRequested,
            Qt::QueuedConnection);
    connect(m_tileView, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        refreshViews(index.row());
        showPreview(index.row());
    });
    layoutListHeader();
    showTotals();
}

PictureViews::~PictureViews()
{
    // The views outlive this object by a moment while the window goes down.
    if (m_listView)
        m_listView->setModel(nullptr);
    if (m_tileView)
        m_tileView->setModel(nullptr);
}

void PictureViews::showLoading(int current, int total)
{
    m_window.ShowLoading(current, total);
}

void PictureViews::hideLoading()
{
    m_window.HideLoading();
}

int PictureViews::ask(const CollectionQuestion& question)
{
    return m_window.prompts().tip(&m_window, questionTexts(question));
}

QStringList PictureViews::chooseFiles()
{
    const QString filters = pictureFileFilter();
    const QStringList files =
        m_window.prompts().chooseFiles(&m_window, filters, m_window.addStartFolder());
    if (!files.isEmpty())
        m_window.rememberAddedFrom(QFileInfo(files.front()).absolutePath());
    return files;
}

void PictureViews::openFolder(const QString& folder)
{
    m_window.prompts().openUrl(QUrl::fromLocalFile(folder));
}

void PictureViews::requestClose()
{
    QMetaObject::invokeMethod(&m_window, &QWidget::close, Qt::QueuedConnection);
}

int PictureViews::rowCount() const
{
    return m_listModel->rowCount();
}

void PictureViews::appendRow()
{
    m_listModel->appendRow();
}

void PictureViews::setRowDetails(int row, const PictureFacts& details)
{
    m_listModel->setRowDetails(row, details);
}

void PictureViews::setRowUnreadable(int row, const QString& name, const QString& reason)
{
    m_listModel->setRowUnreadable(row, name, rowTexts::failureReason(reason));
}

void PictureViews::setRowEstimate(int row, const EstimateFacts& estimate)
{
    m_listModel->setRowEstimate(row, estimate);
}

void PictureViews::setRowCompressed(int row, std::uint64_t writtenBytes)
{
    m_listModel->setRowCompressed(row, writtenBytes);
}

void PictureViews::setRowNoEstimate(int row)
{
    m_listModel->setRowNoEstimate(row);
}

void PictureViews::setRowCompressFailed(int row, const QString& reason)
{
    m_listModel->setRowCompressFailed(row, rowTexts::failureReason(reason));
}

void PictureViews::reportBatchFailures(const std::vector<BatchFailure>& failures, int pictureCount)
{
    // Queued: the report waits for nothing the run still does, and the run's end is not held up
    // until the user has read it.
    QMetaObject::invokeMethod(
        this,
        [this, texts = batchFailureTexts(failures, pictureCount)] {
            m_window.prompts().tip(&m_window, texts);
        },
        Qt::QueuedConnection);
}

void PictureViews::setAllEstimating()
{
    m_listModel->setAllEstimating();
    showTotals();
}

void PictureViews::showTotals()
{
    m_widgets.count->setText(listTotalsText(m_listModel->totals()));
}

void PictureViews::removeRow(int row)
{
    m_listModel->removeRowAt(row);
}

void PictureViews::clearRows()
{
    m_listModel->clearRows();
}

void PictureViews::tilesChanged(bool suppressBitmaps)
{
    m_tileModel->picturesChanged(suppressBitmaps);
}

void PictureViews::refreshViews(int index)
{
    const int count = m_pictures.count();
    showTotals();
    if (count == 0)
        return;
    m_listModel->refresh();
    m_tileModel->refresh();
    layoutListHeader();
    selectIn(m_listView, index);
    selectIn(m_tileView, index);
}

void PictureViews::selectIn(QAbstractItemView* view, int row)
{
    if (!view || !view->model() || row < 0 || row >= view->model()->rowCount())
        return;
    QItemSelectionModel* selection = view->selectionModel();
    const QSignalBlocker quiet(selection);
    selection->setCurrentIndex(view->model()->index(row, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->viewport()->update();
}

void PictureViews::onItemClicked(int row)
{
    const int rows = rowCount();
    const int current = rows == 0 ? 0 : std::clamp(row, 0, rows - 1);
    refreshViews(current);
    showPreview(current);
}

void PictureViews::attachComparedPreview(ComparedPreview& compared)
{
    m_compared = &compared;
    compared.setView(m_widgets.preview);
    m_widgets.preview->setRegionWanted(
        [&compared](const QRect& region) { compared.requestRegion(region); });
}

void PictureViews::showPreview(int index)
{
    QImage standIn;
    PictureItem item;
    const int count = m_pictures.count();
    if (count > 0) {
        item = m_pictures.itemAt(std::clamp(index, 0, count - 1));
        // The stored preview exists once the picture is loaded and readable.
        standIn.load(fromUtf8(item.previewPath));
    }
    m_widgets.preview->setVisible(!standIn.isNull());
    m_widgets.previewLoading->setVisible(standIn.isNull());
    setSkin(m_widgets.previewPane, standIn.isNull() ? QStringLiteral("_skin.empty_background.bg")
                                                    : QStringLiteral("_skin.black_bg"));
    if (standIn.isNull()) {
        m_widgets.preview->clearPicture();
        if (m_compared)
            m_compared->clear();
        return;
    }
    if (m_compared && m_compared->isShowing(item))
        return;
    m_widgets.preview->startPicture(
        standIn, QSize(static_cast<int>(item.width), static_cast<int>(item.height)));
    if (m_compared)
        m_compared->show(item);
}

void PictureViews::layoutListHeader()
{
    const QScrollBar* scrollBar = m_listView->verticalScrollBar();
    const int room = scrollBar->isVisible() ? scrollBar->width() : 0;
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

void PictureViews::selectListRow(int index)
{
    selectIn(m_listView, index);
    if (index >= 0 && index < m_listModel->rowCount())
        m_listView->scrollTo(m_listModel->index(index));
}

void PictureViews::selectTile(int index)
{
    selectIn(m_tileView, index);
}

void PictureViews::selectMainPage(int page)
{
    m_widgets.mainPages->setCurrentIndex(page);
}
