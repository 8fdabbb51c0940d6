// Pictures in the real main window look as every viewer shows them: photos stored turned show
// upright in the pixel size, the tile, both sides of the compared preview and its 100% view;
// see-through parts show over a checkerboard; the preview grows with the window.

#include "mouse_drag.h"
#include "scripted_prompts.h"
#include "scripted_window.h"
#include "tests/support/turned_picture.h"
#include "ui_test_main.h"

#include "collection/picture_collection.h"
#include "core/app_folders.h"
#include "engine/image_ops.h"
#include "main_dlg.h"
#include "ui/compare_view.h"
#include "ui/picture_list_model.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int uprightColumns = 800;
constexpr int uprightRows = 600;

bool near(QRgb pixel, turned::Corner corner)
{
    const auto wanted = turned::colourAt(corner);
    return std::abs(qRed(pixel) - wanted[0]) <= 40 && std::abs(qGreen(pixel) - wanted[1]) <= 40 &&
           std::abs(qBlue(pixel) - wanted[2]) <= 40;
}

QString describe(QRgb pixel)
{
    return QStringLiteral("%1,%2,%3").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

/// The colours at the four corners of rect in image, a few pixels in; empty when they are the
/// reference's, else what differs.
QString cornersDiffer(const QImage& image, const QRect& rect, int inset = 4)
{
    const struct
    {
        QPoint at;
        turned::Corner corner;
    } corners[] = {
        {rect.topLeft() + QPoint(inset, inset), turned::TopLeft},
        {rect.topRight() + QPoint(-inset, inset), turned::TopRight},
        {rect.bottomLeft() + QPoint(inset, -inset), turned::BottomLeft},
        {rect.bottomRight() + QPoint(-inset, -inset), turned::BottomRight},
    };
    QString differing;
    for (const auto& [at, corner] : corners) {
        const QRgb pixel = image.pixel(at);
        if (!near(pixel, corner))
            differing += QStringLiteral("corner %1 at %2,%3 is %4; ")
                             .arg(corner)
                             .arg(at.x())
                             .arg(at.y())
                             .arg(describe(pixel));
    }
    return differing;
}

// The names of the sides are drawn over the top of the preview.
QRect belowSideNames(const QRect& rect)
{
    return rect.adjusted(0, 30, 0, 0);
}

} // namespace

class ShownPicturesWindowTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<CMainDlg> m_window;
    ScriptedPrompts* m_prompts = nullptr;

    template <typename T> T* named(const char* name) { return m_window->findChild<T*>(name); }
    CompareView* view() { return named<CompareView>("img_preview"); }
    QAbstractItemView* list() { return named<QAbstractItemView>("lv_test1"); }
    QImage shown() { return view()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QString path(const QString& name) const { return m_folder->filePath(name); }

    void addPicture(const QString& file)
    {
        m_prompts->fileAnswers = {{file}};
        QTest::mouseClick(named<QAbstractButton>("btn_addFile"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(view()->isVisible() && !view()->fittedRect().isEmpty(), 60000);
    }

    void waitForResult()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!named<QLabel>("text_compare_preparing")->isVisible(), 120000);
    }

private slots:
    void initTestCase()
    {
        initImageLibrary();
        EnsureAppFolders();
    }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_window = openScriptedWindow(m_prompts);
    }

    void cleanup()
    {
        m_window.reset();
        m_folder.reset();
    }

    void turnedPhotoShowsUpright_data()
    {
        QTest::addColumn<int>("orientation");
        const char* names[] = {"upright",       "mirrored",  "turned 180",   "flipped",
                               "mirrored, 270", "turned 90", "mirrored, 90", "turned 270"};
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::newRow(names[orientation - 1]) << orientation;
    }

    void turnedPhotoShowsUpright()
    {
        QFETCH(int, orientation);
        const QString file = path(QStringLiteral("photo.jpg"));
        turned::writeTurnedPicture(file.toStdString(), orientation, uprightColumns, uprightRows);
        addPicture(file);
        waitForResult();

        const QModelIndex row = list()->model()->index(0, 0);
        QCOMPARE(
            row.data(PictureListModel::CellTextRole + PictureListModel::PixelSizeColumn).toString(),
            QStringLiteral("800*600"));
        const QImage tile = row.data(PictureListModel::ThumbnailRole).value<QImage>();
        QCOMPARE(tile.size(), QSize(80, 60));
        QCOMPARE(cornersDiffer(tile.convertToFormat(QImage::Format_RGB32), tile.rect(), 2),
                 QString());

        // Source left of the divider, result right of it: each shows its own two corners.
        const QRect fitted = view()->fittedRect();
        QCOMPARE(fitted.size(), QSize(393, 295));
        QTRY_VERIFY(view()->fittedAtDrawnSize());
        QCOMPARE(cornersDiffer(shown(), belowSideNames(fitted)), QString());

        // At 100%: the four quarters meet where the picture's middle is, the source left of the
        // divider, the result right of it. (A click on the divider would move it.)
        const QPoint clicked = fitted.center() + QPoint(30, 0);
        QTest::mouseClick(view(), Qt::LeftButton, {}, clicked);
        QVERIFY(view()->isZoomed());
        QTRY_VERIFY_WITH_TIMEOUT(view()->showsFullResolution(), 60000);
        const QPoint middle = QPoint(uprightColumns / 2, uprightRows / 2) - view()->viewOrigin();
        const QRect quarters = QRect(middle, middle).adjusted(-60, -60, 60, 60);
        QVERIFY(quarters.left() < view()->dividerX() - 10);
        QVERIFY(quarters.right() > view()->dividerX() + 10);
        QCOMPARE(cornersDiffer(shown(), quarters, 0), QString());
    }

    void seeThroughPartsShowOverACheckerboard()
    {
        // The left half clear, the right half opaque orange.
        const QString file = path(QStringLiteral("half clear.png"));
        {
            QImage picture(200, 150, QImage::Format_ARGB32);
            picture.fill(QColor(250, 160, 20));
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width() / 2; ++x)
                    picture.setPixel(x, y, qRgba(0, 0, 0, 0));
            QVERIFY(picture.save(file));
        }
        addPicture(file);
        waitForResult();

        const auto checkered = [](const QImage& image, const QRect& area) {
            int white = 0;
            int grey = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    white += pixel == qRgb(255, 255, 255);
                    grey += pixel == qRgb(0xCC, 0xCC, 0xCC);
                    if (pixel != qRgb(255, 255, 255) && pixel != qRgb(0xCC, 0xCC, 0xCC))
                        return false;
                }
            }
            return white > area.width() && grey > area.width();
        };

        const QRect fitted = view()->fittedRect();
        QCOMPARE(fitted.size(), QSize(200, 150));
        // Both sides, away from the divider and the side names.
        const QImage pane = shown();
        const QRect clearHalf(fitted.left() + 2, fitted.top() + 30, fitted.width() / 2 - 4,
                              fitted.height() - 32);
        QVERIFY(checkered(pane, clearHalf.adjusted(0, 0, -(clearHalf.width() / 2 + 10), 0)));
        QVERIFY(!checkered(pane, QRect(fitted.right() - 40, fitted.top() + 40, 30, 30)));
        // The result's clear half too, once the divider is left of it.
        mouseDrag::drag(view(), QPoint(view()->dividerX(), view()->height() / 2 - 40),
                        QPoint(fitted.left() + 10, view()->height() / 2));
        QVERIFY(checkered(shown(), QRect(fitted.left() + 20, fitted.top() + 30, 70, 100)));

        // The tile, in the tile view.
        named<QAbstractButton>("btn_tab_change")->click();
        auto* tiles = named<QAbstractItemView>("tv_thumb");
        QTRY_VERIFY(tiles->isVisible());
        const QRect tileRect = tiles->visualRect(tiles->model()->index(0, 0));
        const QImage tile =
            tiles->viewport()->grab(tileRect).toImage().convertToFormat(QImage::Format_RGB32);
        // The 80 x 60 thumbnail is centred in the tile's 80 x 80 box, 8 pixels from the top.
        const QRect thumbnail((tile.width() - 80) / 2, 8 + 10, 80, 60);
        QVERIFY(checkered(tile, QRect(thumbnail.left() + 1, thumbnail.top() + 1, 36, 56)));
        QVERIFY(!checkered(tile, QRect(thumbnail.left() + 44, thumbnail.top() + 1, 34, 56)));
    }

    void previewGrowsWithTheWindow()
    {
        const QString file = path(QStringLiteral("photo.jpg"));
        turned::writeTurnedPicture(file.toStdString(), 1, uprightColumns, uprightRows);
        addPicture(file);
        waitForResult();
        auto* pane = named<QWidget>("bg1_preview");
        auto* column = named<QWidget>("page_right");
        auto* pictures = named<QWidget>("page_left");

        // At the default size everything stays as it was.
        QCOMPARE(m_window->size(), QSize(1020, 670));
        QCOMPARE(pane->size(), QSize(395, 295));
        QCOMPARE(column->width(), 395);
        QCOMPARE(named<QWidget>("preview_box")->height(), 335);
        const int picturesWidth = pictures->width();
        QCOMPARE(view()->fittedRect().size(), QSize(393, 295));

        m_window->resize(1400, 900);
        QTRY_COMPARE(pane->size(), QSize(542, 404));
        QCOMPARE(column->width(), 542);
        QTRY_VERIFY(pictures->width() > picturesWidth);
        QTRY_COMPARE(list()->visualRect(list()->model()->index(0, 0)).width(),
                     list()->viewport()->width());
        // The settings keep their room below the pane.
        QVERIFY(named<QWidget>("settings_box")->height() >=
                named<QWidget>("settings_box")->minimumSizeHint().height());
        QCOMPARE(view()->fittedRect().size(), QSize(538, 404));
        QTRY_VERIFY_WITH_TIMEOUT(view()->fittedAtDrawnSize(), 60000);
        QCOMPARE(cornersDiffer(shown(), belowSideNames(view()->fittedRect())), QString());

        m_window->resize(1020, 670);
        QTRY_COMPARE(pane->size(), QSize(395, 295));
        QCOMPARE(column->width(), 395);
        QTRY_COMPARE(pictures->width(), picturesWidth);
        // The rows follow the list's width back.
        QTRY_COMPARE(list()->visualRect(list()->model()->index(0, 0)).width(),
                     list()->viewport()->width());
        QTRY_VERIFY_WITH_TIMEOUT(view()->fittedAtDrawnSize(), 60000);
        QCOMPARE(view()->fittedRect().size(), QSize(393, 295));
    }
};

BRV_UI_TEST_MAIN(ShownPicturesWindowTest)
#include "shown_pictures_window_test.moc"
