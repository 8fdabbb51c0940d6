// The picture collection in the real main window: adding, rows and tiles, removing, the batch run
// and closing while work runs.

#include "scripted_prompts.h"
#include "scripted_window.h"
#include "tests/support/named_widget.h"
#include "ui_test_main.h"

#include "collection/picture_collection.h"
#include "core/app_folders.h"
#include "engine/image_ops.h"
#include "loading_dlg.h"
#include "main_dlg.h"
#include "ui/picture_list_delegate.h"
#include "ui/picture_list_model.h"
#include "ui/rows_on_show.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <Magick++.h>

#include <memory>

namespace {

void makePicture(const QString& path, int width, int height)
{
    Magick::Image image;
    image.size(Magick::Geometry(width, height));
    image.read("plasma:fractal");
    image.write(path.toStdString());
}

} // namespace

class MainWindowCollectionTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<CMainDlg> m_window;
    ScriptedPrompts* m_prompts = nullptr;

    template <class T> T* widget(const char* name) { return namedWidget<T>(*m_window, name); }
    PictureCollection& collection() { return m_window->collection(); }
    QString path(const QString& name) const { return m_folder->filePath(name); }

    QString cell(int row, int column)
    {
        return widget<QListView>("lv_test1")
            ->model()
            ->index(row, 0)
            .data(PictureListModel::CellTextRole + column)
            .toString();
    }

    bool idle() { return collection().sequencer().isEmpty() && !collection().sequencer().isBusy(); }

    int estimatesShown()
    {
        int shown = 0;
        for (int row = 0; row < widget<QListView>("lv_test1")->model()->rowCount(); ++row)
            shown +=
                cell(row, PictureListModel::EstimatedSizeColumn) != QStringLiteral("计算中...");
        return shown;
    }

    void clickRemoveCell(int row)
    {
        QListView* list = widget<QListView>("lv_test1");
        const QRect rowRect = list->visualRect(list->model()->index(row, 0));
        const QPoint at = PictureListDelegate::cellRect(rowRect, PictureListModel::RemoveColumn,
                                                        list->fontMetrics())
                              .center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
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

    void addedPicturesFillTheirRowsAndCanBeRemoved()
    {
        makePicture(path("big.jpg"), 1960, 1180);
        makePicture(path("small.png"), 40, 30);
        makePicture(path("scan.bmp"), 300, 200);
        m_prompts->fileAnswers = {{path("big.jpg"), path("small.png"), path("scan.bmp")}};
        QTest::mouseClick(widget<QPushButton>("btn_addFile"), Qt::LeftButton);

        QCOMPARE(widget<QStackedWidget>("tab_main")->currentIndex(), 1);
        QCOMPARE(widget<QListView>("lv_test1")->model()->rowCount(), 3);
        QCOMPARE(cell(2, PictureListModel::PixelSizeColumn), QStringLiteral("加载中..."));
        QCOMPARE(widget<QListView>("tv_thumb")->model()->rowCount(), 3);
        // Several pictures load at once, so the rows may fill in any order.
        QTRY_COMPARE_WITH_TIMEOUT(cell(2, PictureListModel::PixelSizeColumn),
                                  QStringLiteral("300*200"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(cell(0, PictureListModel::PixelSizeColumn),
                                  QStringLiteral("1960*1180"), 60000);
        QCOMPARE(cell(0, PictureListModel::NameColumn), QStringLiteral("big.jpg"));
        QVERIFY(widget<QLabel>("text_imgNum")->text().startsWith(QStringLiteral("共 3 张")));
        QTRY_VERIFY(widget<QWidget>("img_preview")->isVisible());
        QVERIFY(!widget<QLabel>("text_pre_loading")->isVisible());
        QVERIFY(m_prompts->tips.empty());

        // A duplicate selects its row instead of being added.
        m_prompts->fileAnswers = {{path("big.jpg")}};
        QTest::mouseClick(widget<QPushButton>("btn_addFile"), Qt::LeftButton);
        QCOMPARE(widget<QListView>("lv_test1")->model()->rowCount(), 3);
        QCOMPARE(widget<QListView>("lv_test1")->currentIndex().row(), 0);

        QTRY_VERIFY(idle());
        for (int remaining = 3; remaining > 0; --remaining) {
            clickRemoveCell(remaining - 1);
            QTRY_COMPARE(widget<QListView>("lv_test1")->model()->rowCount(), remaining - 1);
            QCOMPARE(m_prompts->tips.back().message, QStringLiteral("是否确定删除这张图片?"));
        }
        QCOMPARE(widget<QLabel>("text_imgNum")->text(), QStringLiteral("共 0 张"));
        QCOMPARE(widget<QListView>("tv_thumb")->model()->rowCount(), 0);
        QCOMPARE(widget<QStackedWidget>("tab_main")->currentIndex(), 0);
        // The pictures page is hidden now; the pane is left in its empty state.
        QVERIFY(!widget<QLabel>("text_pre_loading")->isHidden());
        QVERIFY(widget<QWidget>("img_preview")->isHidden());
    }

    // The rows a person looks at: the selected one, then those on show in the view in front,
    // told again after scrolling and after switching to the tiles.
    void rowsOnShowFollowTheViewInFront()
    {
        QStringList files;
        for (int i = 0; i < 40; ++i) {
            files << path(QStringLiteral("r%1.png").arg(i, 2, 10, QLatin1Char('0')));
            makePicture(files.back(), 32, 24);
        }
        m_prompts->fileAnswers = {files};
        QTest::mouseClick(widget<QPushButton>("btn_addFile"), Qt::LeftButton);
        // Each load and estimate selects its row; the selection checked below must hold still.
        QTRY_VERIFY_WITH_TIMEOUT(idle() && !collection().estimator().isWorking(), 60000);

        std::vector<std::vector<int>> told;
        RowsOnShow probe(widget<QListView>("lv_test1"), widget<QListView>("tv_thumb"),
                         [&](const std::vector<int>& rows) { told.push_back(rows); });
        auto checkOnShow = [&](QAbstractItemView* view, const std::vector<int>& rows) {
            QVERIFY(rows.size() > 2);
            QCOMPARE(rows.front(), view->currentIndex().row());
            for (std::size_t i = 1; i < rows.size(); ++i) {
                QVERIFY(view->visualRect(view->model()->index(rows[i], 0))
                            .intersects(view->viewport()->rect()));
                if (i > 1)
                    QCOMPARE(rows[i], rows[i - 1] + 1);
            }
            const int before = rows[1] - 1;
            const int after = rows.back() + 1;
            if (before >= 0)
                QVERIFY(!view->visualRect(view->model()->index(before, 0))
                             .intersects(view->viewport()->rect()));
            if (after < view->model()->rowCount())
                QVERIFY(!view->visualRect(view->model()->index(after, 0))
                             .intersects(view->viewport()->rect()));
        };

        widget<QListView>("lv_test1")->scrollToTop();
        widget<QListView>("lv_test1")->scrollToBottom();
        QTRY_VERIFY(!told.empty());
        checkOnShow(widget<QListView>("lv_test1"), told.back());
        QCOMPARE(told.back().back(), 39);
        QVERIFY(told.back()[1] > 0);

        told.clear();
        QTest::mouseClick(widget<QPushButton>("btn_tab_change"), Qt::LeftButton);
        QTRY_VERIFY(widget<QListView>("tv_thumb")->isVisible());
        QTRY_VERIFY(!told.empty());
        checkOnShow(widget<QListView>("tv_thumb"), told.back());
    }

    void addingAListedPictureScrollsToItsRow()
    {
        for (int i = 0; i < 30; ++i)
            makePicture(path(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'))), 8, 8);
        QVERIFY(m_window->addFolder(m_folder->path()));
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 60000);
        QListView* list = widget<QListView>("lv_test1");
        list->scrollToBottom();
        const int first = 0;
        const QModelIndex firstRow = list->model()->index(first, 0);
        QVERIFY(!list->viewport()->rect().intersects(list->visualRect(firstRow)));

        m_prompts->fileAnswers = {{collection().pictures().itemAt(first).sourcePath.c_str()}};
        QTest::mouseClick(widget<QPushButton>("btn_addFile"), Qt::LeftButton);
        QCOMPARE(list->model()->rowCount(), 30);
        QCOMPARE(list->currentIndex().row(), first);
        QVERIFY(list->viewport()->rect().contains(list->visualRect(firstRow)));
    }

    void batchNextToTheSourcesOpensTheFolder()
    {
        makePicture(path("photo.jpg"), 320, 240);
        QVERIFY(m_window->addFolder(m_folder->path()));
        QTRY_VERIFY(idle());
        for (const char* expected : {"photo_brvyasuo.jpg", "photo_brvyasuo(0).jpg"}) {
            QTest::mouseClick(m_window->findChild<QAbstractButton*>("btn_start"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path(expected)) && idle(), 60000);
        }
        QTRY_COMPARE(m_prompts->urls.size(), 2);
        QCOMPARE(m_prompts->urls.back(), QUrl::fromLocalFile(m_folder->path() + "/"));
        QVERIFY(!m_window->loadingDlg()->isVisible());
    }

    void closingDuringABatchOrAnEstimationNeverCrashes_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<int>("round");
        for (int round = 0; round < 3; ++round) {
            QTest::addRow("batch %d", round) << true << round;
            QTest::addRow("estimation %d", round) << false << round;
        }
    }

    void closingDuringABatchOrAnEstimationNeverCrashes()
    {
        QFETCH(bool, batch);
        QFETCH(int, round);
        for (int i = 0; i < 4; ++i)
            makePicture(path(QStringLiteral("c%1.jpg").arg(i)), 600, 450);
        QVERIFY(m_window->addFolder(m_folder->path()));
        if (batch) {
            QTRY_VERIFY_WITH_TIMEOUT(idle(), 60000);
            QTest::mouseClick(m_window->findChild<QAbstractButton*>("btn_start"), Qt::LeftButton);
            QTRY_VERIFY(collection().sequencer().isBusy());
            // The close request waits for the run, then ends the window.
            m_window->close();
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 60000);
            for (int i = 0; i < 4; ++i)
                QVERIFY(QFileInfo::exists(path(QStringLiteral("c%1_brvyasuo.jpg").arg(i))));
        } else {
            QTRY_VERIFY(collection().estimator().isWorking());
            // Each round closes a little later in the pass: after `round` estimates have arrived.
            QTRY_VERIFY_WITH_TIMEOUT(estimatesShown() >= round, 60000);
            m_window->close();
        }
        // Destroying the window stops every worker first; nothing half written remains.
        m_window.reset();
        const QStringList leftovers =
            QDir(m_folder->path())
                .entryList({QStringLiteral(".brvtmp*")}, QDir::Files | QDir::Hidden);
        QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(',')));
        m_window = openScriptedWindow(m_prompts);
    }
};

BRV_UI_TEST_MAIN(MainWindowCollectionTest)
#include "main_window_collection_test.moc"
