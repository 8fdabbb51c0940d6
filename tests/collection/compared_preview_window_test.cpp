// The compared preview in the real main window: the source left of the divider, the result at
// the current level right of it, the note while the result is made, and the 100% view.

#include "mouse_drag.h"
#include "scripted_prompts.h"
#include "scripted_window.h"
#include "ui_test_main.h"

#include "collection/picture_collection.h"
#include "core/app_folders.h"
#include "engine/compression_goal.h"
#include "engine/compression_settings.h"
#include "engine/image_ops.h"
#include "engine/memory_budget.h"
#include "engine/picture_item.h"
#include "engine/picture_step.h"
#include "engine/result_picture.h"
#include "main_dlg.h"
#include "ui/compare_view.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>

#include <Magick++.h>

#include <memory>

namespace {

// A picture with many colours, so any level changes it visibly.
void makePicture(const QString& path, int width, int height)
{
    // The size is set before the read because plasma: is generated, not loaded, and takes its
    // dimensions from the image. The file format follows from the extension of the path.
    Magick::Image image;
    image.size(Magick::Geometry(width, height));
    image.read("plasma:red-blue");
    image.depth(8);
    image.write(path.toStdString());
}

} // namespace

// Each test drives the window by mouse and slider, then compares a grab of the preview pane with
// pixels read from files: the source itself, and a result that resultOf() makes through the engine
// without the window. The comparisons are exact, so both must be made the same way down to the
// last pixel.
class ComparedPreviewWindowTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<CMainDlg> m_window;
    // Null until init() has opened a window; openScriptedWindow() sets it anew for each test.
    ScriptedPrompts* m_prompts = nullptr;

    // The widgets are found by object name, so renaming one in the window makes its lookup return
    // null here.
    CompareView* view() { return m_window->findChild<CompareView*>("img_preview"); }
    QLabel* preparing() { return m_window->findChild<QLabel*>("text_compare_preparing"); }
    QSlider* levelSlider() { return m_window->findChild<QSlider*>("sb_quarlity"); }
    QString path(const QString& name) const { return m_folder->filePath(name); }
    // Grab and expected images are both brought to RGB32, so their pixels can be compared as plain
    // QRgb values.
    QImage shown() { return view()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    /// The file a batch run at the level writes for the picture, as pixels.
    QImage resultOf(const QString& source, int level)
    {
        MemoryBudget budget(defaultMemoryBudget());
        // The name holds only the level and the extension, so a second picture at the same level
        // reuses the file. The returned image has its pixels in memory by then and does not change
        // with it.
        const QString made = path(QStringLiteral("expected-%1").arg(level)) +
                             (source.endsWith(".png") ? ".png" : ".jpg");
        writeResultPicture(buildPictureItem(source.toStdString()),
                           CompressionSettings::forBatch(level), budget, made.toStdString());
        return QImage(made).convertToFormat(QImage::Format_RGB32);
    }

    void addPicture(const QString& file)
    {
        m_prompts->fileAnswers = {{file}};
        QTest::mouseClick(m_window->findChild<QAbstractButton*>("btn_addFile"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(view()->isVisible() && !view()->fittedRect().isEmpty(), 60000);
    }

    void waitForResult() { QTRY_VERIFY_WITH_TIMEOUT(!preparing()->isVisible(), 120000); }

    /// Samples of the pane's fitted picture, away from the divider, on one side of it; true when
    /// each shows the pixel of expected at the same place.
    bool fittedSideShows(const QImage& expected, bool leftSide, int* differing = nullptr)
    {
        // Expected must have the size of the fitted rectangle, since a pane pixel is looked up by
        // its offset from the rectangle's corner without scaling: the sample at left + 3, top + 3
        // is compared with pixel (3, 3).
        const QImage pane = shown();
        const QRect fitted = view()->fittedRect();
        const int split = view()->dividerX();
        // A 200 by 150 picture gives 28 columns and 16 rows, 448 samples for both sides together.
        for (int y = fitted.top() + 3; y < fitted.bottom() - 3; y += 9) {
            for (int x = fitted.left() + 3; x < fitted.right() - 3; x += 7) {
                // Samples less than 8 pixels from the divider are left out, as the divider is
                // drawn over the picture there.
                if (std::abs(x - split) < 8 || (x < split) != leftSide)
                    continue;
                const QRgb wanted = expected.pixel(x - fitted.left(), y - fitted.top());
                if (pane.pixel(x, y) != wanted)
                    return false;
                // Counts the samples that matched, adding to the caller's value, which therefore
                // has to start at zero. Without samples the function returns true, and this count
                // is how a caller can tell.
                if (differing)
                    *differing += 1;
            }
        }
        return true;
    }

    /// While zoomed: samples of one side show expected's pixels at 1:1.
    bool zoomedSideShows(const QImage& expected, bool leftSide)
    {
        const QImage pane = shown();
        // The origin is the picture point at the pane's top left corner. With an origin of (300,
        // 200), pane pixel (5, 30) must show picture pixel (305, 230), so expected has to reach
        // under the whole sampled pane.
        const QPoint origin = view()->viewOrigin();
        const int split = view()->dividerX();
        for (int y = 30; y < pane.height() - 30; y += 13) {
            for (int x = 5; x < pane.width() - 5; x += 11) {
                if (std::abs(x - split) < 8 || (x < split) != leftSide)
                    continue;
                if (pane.pixel(x, y) != expected.pixel(origin + QPoint(x, y)))
                    return false;
            }
        }
        return true;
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
        // The window goes before the folder, so the pictures it works on are still there while it
        // shuts down.
        m_window.reset();
        m_folder.reset();
    }

    void dividerShowsSourceLeftAndResultRight_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("nextLevel");
        QTest::newRow("palette PNG") << "plasma.png" << 100 << 40;
        QTest::newRow("JPEG") << "plasma.jpg" << 95 << 60;
    }

    void dividerShowsSourceLeftAndResultRight()
    {
        QFETCH(QString, file);
        QFETCH(int, level);
        QFETCH(int, nextLevel);
        makePicture(path(file), 200, 150);
        const QImage source = QImage(path(file)).convertToFormat(QImage::Format_RGB32);
        const QImage result = resultOf(path(file), level);
        // Set before the picture is added, so the first result the window makes is already at this
        // level.
        levelSlider()->setValue(level);
        addPicture(path(file));
        waitForResult();
        // The picture has to be shown unscaled, or the pixel by pixel comparisons below would not
        // apply.
        QCOMPARE(view()->fittedRect().size(), QSize(200, 150));

        QTRY_VERIFY(fittedSideShows(source, true));
        int checked = 0;
        QVERIFY(fittedSideShows(result, false, &checked));
        // Rules out a pass in which the right side had hardly any samples to compare.
        QVERIFY(checked > 50);
        // The result differs from the source where the divider splits them.
        QVERIFY(!fittedSideShows(source, false));

        // The boundary follows the divider.
        const int before = view()->dividerX();
        mouseDrag::drag(view(), QPoint(before, view()->height() / 2 - 40),
                        QPoint(view()->fittedRect().left() + 40, view()->height() / 2));
        QCOMPARE(view()->dividerX(), view()->fittedRect().left() + 40);
        // With the divider 40 pixels in, the sample columns at 3, 10, 17, 24 and 31 remain on the
        // left; the next, at 38, is too close to it.
        QVERIFY(fittedSideShows(source, true));
        QVERIFY(fittedSideShows(result, false));

        // A new level: the note is up and the source fills the pane until that result is made.
        levelSlider()->setValue(nextLevel);
        // Checked without waiting: the note has to be up, and the old result gone, by the time
        // setValue() returns.
        QVERIFY(preparing()->isVisible());
        QVERIFY(fittedSideShows(source, false));
        waitForResult();
        QVERIFY(fittedSideShows(resultOf(path(file), nextLevel), false));
        QVERIFY(fittedSideShows(source, true));
    }

    void clickedRowIsComparedAtTheLevel()
    {
        const QStringList files{path("first.png"), path("second.png")};
        // The sizes differ so that the fitted rectangle alone tells which of the two pictures is
        // shown.
        const QList<QSize> sizes{{200, 150}, {160, 120}};
        makePicture(files[0], sizes[0].width(), sizes[0].height());
        makePicture(files[1], sizes[1].width(), sizes[1].height());
        levelSlider()->setValue(100);
        m_prompts->fileAnswers = {files};
        QTest::mouseClick(m_window->findChild<QAbstractButton*>("btn_addFile"), Qt::LeftButton);
        auto* list = m_window->findChild<QAbstractItemView*>("lv_test1");
        QTRY_COMPARE(list->model()->rowCount(), 2);
        // Loaded and estimated, so every click below compares a picture that is ready.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->collection().isWorking(), 60000);

        // The last click returns to a picture that was compared before, which must show its own
        // source and result again.
        for (int row : {1, 0, 1}) {
            const QRect rowRect = list->visualRect(list->model()->index(row, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              QPoint(rowRect.left() + 40, rowRect.center().y()));
            // Waiting for the size comes first: until the pane has switched, a hidden note could
            // still belong to the previous row.
            QTRY_COMPARE_WITH_TIMEOUT(view()->fittedRect().size(), sizes[row], 60000);
            waitForResult();
            const QImage source = QImage(files[row]).convertToFormat(QImage::Format_RGB32);
            QTRY_VERIFY(fittedSideShows(source, true));
            QVERIFY(fittedSideShows(resultOf(files[row], 100), false));
        }
    }

    // A picture for which no result can be made says why, where the result would be.
    void pictureBeyondTheTargetShowsWhyItHasNoResult()
    {
        const QString file = path("photo.jpg");
        makePicture(file, 200, 150);
        CompressionGoal goal;
        goal.kind = GoalKind::MaxSize;
        // No 200 by 150 JPEG fits into 100 bytes, so the goal cannot be met at any quality. It is
        // set before the picture is added, so no result is made under another goal.
        goal.maxBytes = 100;
        m_window->collection().setGoal(goal);
        m_prompts->fileAnswers = {{file}};
        QTest::mouseClick(m_window->findChild<QAbstractButton*>("btn_addFile"), Qt::LeftButton);
        auto* list = m_window->findChild<QAbstractItemView*>("lv_test1");
        QTRY_COMPARE(list->model()->rowCount(), 1);
        const QRect rowRect = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(rowRect.left() + 40, rowRect.center().y()));
        // The text says that the picture cannot be compressed to within the target size.
        // waitForResult() would time out here, because the note stays up in place of a result.
        QTRY_COMPARE_WITH_TIMEOUT(preparing()->text(), QStringLiteral("无法压缩到目标大小以内"),
                                  60000);
        QVERIFY(preparing()->isVisible());
    }

    void clickShowsFullResolutionAroundThePointAndPans_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("level");
        // A JPEG's regions are decoded in part, other pictures whole and cropped.
        QTest::newRow("JPEG") << "large.jpg" << 95;
        QTest::newRow("palette PNG") << "large.png" << 100;
    }

    void clickShowsFullResolutionAroundThePointAndPans()
    {
        QFETCH(QString, name);
        QFETCH(int, level);
        const QString file = path(name);
        makePicture(file, 1400, 1000);
        const QImage source = QImage(file).convertToFormat(QImage::Format_RGB32);
        const QImage result = resultOf(file, level);
        levelSlider()->setValue(level);
        addPicture(file);
        waitForResult();
        QVERIFY(!view()->isZoomed());

        // Taken before the click, while the rectangle still describes the fitted picture the click
        // is aimed at.
        const QRect fitted = view()->fittedRect();
        const QPoint clicked = fitted.center() + QPoint(25, 15);
        QTest::mouseClick(view(), Qt::LeftButton, {}, clicked);
        QVERIFY(view()->isZoomed());
        // Scales the click from the fitted picture to the full one, multiplying before the integer
        // division. In a picture fitted to a width of 700, a click 375 pixels in gives 375 * 1400
        // / 700 = 750; dividing first would give 0.
        const QPoint inPicture((clicked.x() - fitted.left()) * 1400 / fitted.width(),
                               (clicked.y() - fitted.top()) * 1000 / fitted.height());
        // The clicked detail stays under the pointer: the picture point at the click's place in
        // the pane is the one that was clicked.
        QCOMPARE(view()->viewOrigin() + clicked, inPicture);
        // The zoom takes effect within the click, but the full resolution pixels may come later,
        // so only they are waited for.
        QTRY_VERIFY_WITH_TIMEOUT(zoomedSideShows(result, false), 60000);
        QCOMPARE(shown().pixel(clicked), result.pixel(inPicture));
        QVERIFY(zoomedSideShows(source, true));

        // Dragging pans: the picture follows the pointer.
        const QPoint origin = view()->viewOrigin();
        mouseDrag::drag(view(), clicked, clicked - QPoint(90, 60));
        // Moving the pointer 90 left and 60 up pulls the picture along, so the pane's corner lies
        // 90 further right and 60 further down in it.
        QCOMPARE(view()->viewOrigin(), origin + QPoint(90, 60));
        // The release that ends a drag must not count as a click, which would fit the picture
        // again.
        QVERIFY(view()->isZoomed());
        QTRY_VERIFY_WITH_TIMEOUT(zoomedSideShows(result, false), 60000);
        QVERIFY(zoomedSideShows(source, true));

        // Another click fits the picture again.
        QTest::mouseClick(view(), Qt::LeftButton, {}, clicked);
        QVERIFY(!view()->isZoomed());
    }
};

BRV_UI_TEST_MAIN(ComparedPreviewWindowTest)
#include "compared_preview_window_test.moc"
