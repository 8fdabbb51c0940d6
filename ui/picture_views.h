#pragma once

#include "collection/picture_id.h"

#include <QList>
#include <QObject>

#include <vector>

class CompareView;
class PictureCollection;
class PictureListModel;
class QAbstractItemView;
class QFrame;
class QLabel;
class QStackedWidget;

/// The controls of the main window that show the pictures.
struct PictureViewWidgets
{
    QAbstractItemView* list;  ///< `lv_test1`
    QAbstractItemView* tiles; ///< `tv_thumb`
    QLabel* count;            ///< `text_imgNum`
    QFrame* previewPane;      ///< `bg1_preview`
    CompareView* preview;     ///< `img_preview`
    QLabel* previewLoading;   ///< `text_pre_loading`
    QWidget* listHeader;      ///< `header_lv`
    /// The titles over the pixel-size, original-size and compressed-size cells.
    QList<QWidget*> sizeTitles;
    /// The titles that sort: name, pixel size, original size, compressed size.
    QList<QLabel*> sortTitles;
    QStackedWidget* mainPages; ///< `tab_main`
};

/// The main window's side of the picture collection: one model that the list and the tile view
/// both show, one selection they share, the preview pane showing the selected picture, the count
/// label and the main page. Everything follows the collection's events; the picture on show is
/// known by its id.
class PictureViews : public QObject
{
    Q_OBJECT

public:
    PictureViews(PictureCollection& collection, const PictureViewWidgets& widgets,
                 QObject* parent = nullptr);
    ~PictureViews() override;

    PictureListModel& model() { return *m_model; }
    /// Leaves room for the list's scroll bar in the list header while one is shown, and sizes
    /// the titles as the cells are drawn.
    void layoutListHeader();

    /// Selects every picture; the one on show stays current.
    void selectAll();
    /// The selected pictures in list order.
    std::vector<PictureId> selectedPictures() const;

protected:
    /// Clears the selection at a click beside the pictures.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    /// A remove cell or tile close button was clicked (delivered after the click has ended).
    void removeRequested(PictureId id);

private:
    /// Selects a picture in both views and shows it in the preview.
    void selectPicture(PictureId id);
    void showPreview(PictureId id);
    void showTotals();
    void afterRowsChanged();

    PictureCollection& m_collection;
    PictureViewWidgets m_widgets;
    PictureListModel* m_model;
    QAbstractItemView* m_listView;
    QAbstractItemView* m_tileView;
    // The picture the preview pane shows; 0 for none.
    PictureId m_previewed = 0;
};
