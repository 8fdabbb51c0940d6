// Sorting the list by a click on a column title in the real main window: the order shown is the
// one the tiles, the keys and the batch run follow, the selection stays with its pictures, and
// nothing is sorted during a run.

#include "scripted_prompts.h"
#include "scripted_window.h"
#include "tests/support/named_widget.h"
#include "ui_test_main.h"
#include "window_rows.h"

#include "collection/picture_collection.h"
#include "core/app_folders.h"
#include "engine/image_ops.h"
#include "main_dlg.h"
#include "ui/picture_list_model.h"

#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

constexpr int loadTimeout = 180000;

} // namespace

class ListOrderTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<CMainDlg> m_window;
    ScriptedPrompts* m_prompts = nullptr;

    template <class T> T* widget(const char* name) { return namedWidget<T>(*m_window, name); }
    QListView* list() { return widget<QListView>("lv_test1"); }
    PictureListModel* model() { return static_cast<PictureListModel*>(list()->model()); }
    QString path(const QString& name) const { return m_folder->filePath(name); }
    QString cell(int row, int column) { return windowRows::cell(*m_window, row, column); }

    void clickTitle(const char* name)
    {
        auto* title = widget<QLabel>(name);
        QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
    }

    /// The names as the list shows them, top to bottom (a same name once per folder).
    QStringList shownNames()
    {
        QStringList names;
        for (int row = 0; row < model()->rowCount(); ++row)
            names << cell(row, PictureListModel::NameColumn);
        return names;
    }

    /// The record behind each row, top to bottom.
    std::vector<PictureRecord> shownRecords()
    {
        std::vector<PictureRecord> records;
        for (int row = 0; row < model()->rowCount(); ++row)
            records.push_back(*m_window->collection().store().record(model()->idAt(row)));
        return records;
    }

    PictureId idOf(const QString& file)
    {
        return m_window->collection().store().idOfSource(file.toStdString());
    }

    /// Sets the current picture and adds another to the selection, as a control click does.
    void select(PictureId current, PictureId other)
    {
        QItemSelectionModel* selection = list()->selectionModel();
        selection->setCurrentIndex(model()->index(model()->rowOf(current)),
                                   QItemSelectionModel::ClearAndSelect);
        selection->select(model()->index(model()->rowOf(other)), QItemSelectionModel::Select);
    }

    std::vector<PictureId> selectedIds()
    {
        std::vector<PictureId> ids;
        for (const QModelIndex& index : list()->selectionModel()->selectedIndexes())
            ids.push_back(model()->idAt(index.row()));
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    /// Runs the batch into folder and waits for its end.
    void runInto(const QString& folder)
    {
        m_prompts->folderAnswers = {folder};
        QTest::mouseClick(widget<QRadioButton>("custom_folder"), Qt::LeftButton);
        QTest::mouseClick(widget<QPushButton>("btn_selectFolder"), Qt::LeftButton);
        QCOMPARE(m_window->outputFolder(), folder);
        QSignalSpy ended(&m_window->collection().events(), &CollectionEvents::runEnded);
        QTest::mouseClick(widget<QPushButton>("btn_start"), Qt::LeftButton);
        QVERIFY(m_window->collection().isRunning());
        // A title clicked during the run sorts nothing: the outputs are named in list order.
        const QStringList before = shownNames();
        clickTitle("header_name");
        QCOMPARE(shownNames(), before);
        QCOMPARE(widget<QLabel>("header_name")->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(ended.wait(loadTimeout));
        QCOMPARE(widget<QLabel>("header_name")->cursor().shape(), Qt::PointingHandCursor);
    }

private slots:
    void initTestCase()
    {
        initImageLibrary();
        EnsureAppFolders();
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(path("one")) && QDir().mkpath(path("two")));
        // Pixel counts, file sizes and names each in a different order; the same name in two
        // folders, so a run into one folder names one of them with a counter.
        windowRows::makePicture(path("one/img10.png"), 300, 200, "plasma:fractal");
        windowRows::makePicture(path("one/img2.png"), 40, 30, "plasma:fractal");
        windowRows::makePicture(path("one/B1.jpg"), 640, 10, "xc:white");
        windowRows::makePicture(path("two/a3.png"), 120, 90, "gradient:orange-navy");
        windowRows::makePicture(path("two/img2.png"), 160, 120, "xc:white");

        m_window = openScriptedWindow(m_prompts);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(m_window->addFolder(m_folder->path()));
        QCOMPARE(model()->rowCount(), 5);
        QTRY_VERIFY_WITH_TIMEOUT(windowRows::settled(*m_window), loadTimeout);
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_folder.reset();
    }

    void aTitleSortsAndASecondClickReverses_data()
    {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<int>("key");
        QTest::newRow("name") << QByteArray("header_name") << int(PictureSortKey::Name);
        QTest::newRow("pixel size") << QByteArray("header_size") << int(PictureSortKey::PixelCount);
        QTest::newRow("original size")
            << QByteArray("header_orig") << int(PictureSortKey::OriginalSize);
        QTest::newRow("estimate") << QByteArray("header_zip") << int(PictureSortKey::Estimate);
    }

    void aTitleSortsAndASecondClickReverses()
    {
        QFETCH(QByteArray, title);
        QFETCH(int, key);
        const int level = m_window->collection().level();
        for (const bool descending : {false, true}) {
            const PictureId current = model()->idAt(1);
            const PictureId other = model()->idAt(3);
            select(current, other);
            clickTitle(title.constData());
            const std::vector<PictureRecord> shown = shownRecords();
            for (std::size_t row = 1; row < shown.size(); ++row) {
                QVERIFY2(!sortsBefore(shown[row], shown[row - 1], PictureSortKey(key), descending,
                                      level),
                         qPrintable(shownNames().join(", ")));
            }
            // Every title's values differ here, so a reversed sort is the reverse order.
            QVERIFY(
                sortsBefore(shown.front(), shown.back(), PictureSortKey(key), descending, level));
            const QString arrowed = widget<QLabel>(title.constData())->text();
            QVERIFY2(arrowed.endsWith(descending ? QStringLiteral("▼") : QStringLiteral("▲")),
                     qPrintable(arrowed));
            // The selection and the picture on show stay with their pictures.
            QCOMPARE(model()->idAt(list()->currentIndex().row()), current);
            std::vector<PictureId> expected{current, other};
            std::sort(expected.begin(), expected.end());
            QCOMPARE(selectedIds(), expected);
        }
    }

    void namesSortInTheFolderWalksNaturalOrder()
    {
        clickTitle("header_size");
        clickTitle("header_name");
        QCOMPARE(shownNames(),
                 QStringList({"a3.png", "B1.jpg", "img2.png", "img2.png", "img10.png"}));
        // The same name keeps the order of its folders.
        QCOMPARE(model()->idAt(2), idOf(path("one/img2.png")));
    }

    void theTilesAndTheKeysFollowTheOrderShown()
    {
        clickTitle("header_size");
        QCOMPARE(shownNames(),
                 QStringList({"img2.png", "B1.jpg", "a3.png", "img2.png", "img10.png"}));
        auto* tiles = widget<QListView>("tv_thumb");
        QCOMPARE(tiles->model(), list()->model());
        // The first tile stands left of the second.
        QVERIFY(tiles->visualRect(model()->index(0)).left() <
                tiles->visualRect(model()->index(1)).left());
        list()->setFocus();
        list()->selectionModel()->setCurrentIndex(model()->index(0),
                                                  QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(list(), Qt::Key_Down);
        QCOMPARE(list()->currentIndex().row(), 1);
        QCOMPARE(cell(list()->currentIndex().row(), PictureListModel::NameColumn),
                 QStringLiteral("B1.jpg"));
    }

    void theRunNamesItsOutputsInTheOrderShown_data()
    {
        QTest::addColumn<bool>("largestFirst");
        QTest::newRow("largest first") << true;
        QTest::newRow("smallest first") << false;
    }

    void theRunNamesItsOutputsInTheOrderShown()
    {
        QFETCH(bool, largestFirst);
        clickTitle("header_name");
        clickTitle("header_size");
        if (largestFirst)
            clickTitle("header_size");
        QCOMPARE(widget<QLabel>("header_size")->text().endsWith(QStringLiteral("▼")), largestFirst);
        QTemporaryDir out;
        runInto(out.path());
        // The first of the two same-named pictures in the list has the plain name.
        QCOMPARE(QImageReader(QDir(out.path()).filePath("img2.png")).size().width(),
                 largestFirst ? 160 : 40);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 5);
    }

    // It adds a picture.
    void picturesAddedAfterASortGoAtTheEnd()
    {
        clickTitle("header_name");
        QVERIFY(widget<QLabel>("header_name")->text().endsWith(QStringLiteral("▲")));
        QVERIFY(QDir().mkpath(path("added")));
        windowRows::makePicture(path("added/0.png"), 8, 8, "xc:white");
        m_window->addPaths({path("added/0.png")});
        QTRY_COMPARE(model()->rowCount(), 6);
        QCOMPARE(model()->idAt(5), idOf(path("added/0.png")));
        // The list is no longer in name order, so the title no longer says it is.
        QCOMPARE(widget<QLabel>("header_name")->text(), QStringLiteral("文件名"));
        QCOMPARE(m_window->collection().store().ids().back(), idOf(path("added/0.png")));
    }

    // Last: it removes pictures.
    void removingAfterASortKeepsTheOthersInTheirPlaces()
    {
        // The picture added last may still be loading, its name cell saying so until it is.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->collection().isWorking(), 30000);
        clickTitle("header_size");
        clickTitle("header_size");
        QStringList expected = shownNames();
        const PictureId current = model()->idAt(3);
        select(current, model()->idAt(1));
        expected.removeAt(1);
        expected.removeAt(2);
        QTest::keyClick(m_window.get(), Qt::Key_Delete);
        QCOMPARE(m_prompts->tips.back().message, QStringLiteral("是否确定删除选中的2张图片?"));
        QCOMPARE(shownNames(), expected);
        // Each picture is still found at its row, and the events reach the right rows.
        for (int row = 0; row < model()->rowCount(); ++row)
            QCOMPARE(model()->rowOf(model()->idAt(row)), row);
        QCOMPARE(model()->rowOf(current), -1);
        QCOMPARE(m_window->collection().store().ids().size(), std::size_t(4));
    }
};

BRV_UI_TEST_MAIN(ListOrderTest)
#include "list_order_test.moc"
