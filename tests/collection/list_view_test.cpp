// The list view in the real main window at its default size: its header over the cells however
// the list was reached, and the sizes of pictures in less common formats.

#include "scripted_prompts.h"
#include "scripted_window.h"
#include "tests/support/named_widget.h"
#include "ui_test_main.h"
#include "window_rows.h"

#include "collection/picture_collection.h"
#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/image_ops.h"
#include "main_dlg.h"
#include "ui/picture_list_delegate.h"
#include "ui/picture_list_model.h"

#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

// Drives the real main window with mouse clicks and compares what it displays with pictures
// generated at the start. One window serves all the tests: initTestCase makes two temporary
// folders, adds the first to the window and waits for its rows to settle. The size test then reads
// cells of those rows, and the header test switches between tiles and list, adding the second
// folder and resizing the window on the way. Because that state is never reset between tests, the
// order of the slots and of their data rows matters.
constexpr int loadTimeout = 180000;

} // namespace

class ListViewTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    // Kept apart from m_folder, so adding that one leaves these pictures out until the header test
    // adds them.
    std::unique_ptr<QTemporaryDir> m_more;
    std::unique_ptr<CMainDlg> m_window;
    ScriptedPrompts* m_prompts = nullptr;

    // Dereferences m_window, so this and the helpers built on it work only between initTestCase
    // and cleanupTestCase.
    template <class T> T* widget(const char* name) { return namedWidget<T>(*m_window, name); }
    QListView* list() { return widget<QListView>("lv_test1"); }
    QString path(const QString& name) const { return m_folder->filePath(name); }

    QString cell(int row, int column) { return windowRows::cell(*m_window, row, column); }
    int rowNamed(const QString& name) { return windowRows::rowNamed(*m_window, name); }
    bool settled() { return windowRows::settled(*m_window); }

private slots:
    void initTestCase()
    {
        initImageLibrary();
        EnsureAppFolders();
        m_folder = std::make_unique<QTemporaryDir>();
        m_more = std::make_unique<QTemporaryDir>();
        for (int i = 0; i < 3; ++i)
            windowRows::makePicture(path(QStringLiteral("picture %1.png").arg(i)), 4, 3,
                                    "xc:white");
        windowRows::makePicture(path(QStringLiteral("photo.heic")), 64, 48, "gradient:orange-navy");
        // Together more rows than the list shows at once, so it gets a scroll bar.
        for (int i = 0; i < 14; ++i)
            windowRows::makePicture(m_more->filePath(QStringLiteral("more %1.png").arg(i)), 4, 3,
                                    "xc:white");

        m_window = openScriptedWindow(m_prompts);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(m_window->addFolder(m_folder->path()));
        // The rows are there as soon as addFolder returns: three PNG files and one HEIC. Their
        // contents may still be loading, hence the wait that follows, which keeps the event loop
        // turning.
        QCOMPARE(list()->model()->rowCount(), 4);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), loadTimeout);
    }

    void cleanupTestCase()
    {
        // The window goes first, since destroying a QTemporaryDir deletes the files its rows refer
        // to.
        m_window.reset();
        m_folder.reset();
        m_more.reset();
    }

    void originalSizeIsTheFileSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << QStringLiteral("picture 0.png");
        QTest::newRow("heic") << QStringLiteral("photo.heic");
    }

    void originalSizeIsTheFileSize()
    {
        QFETCH(QString, name);
        const int row = rowNamed(name);
        QVERIFY(row >= 0);
        QCOMPARE(cell(row, PictureListModel::PixelSizeColumn),
                 name.endsWith(".heic") ? QStringLiteral("64*48") : QStringLiteral("4*3"));
        const auto bytes = static_cast<std::uint32_t>(QFileInfo(path(name)).size());
        // QFileInfo gives 0 for a file that does not exist, so a wrong path stops here instead of
        // becoming the expected size.
        QVERIFY(bytes > 0);
        // Compares formatted text, so any rounding by formatSize is the same on both sides.
        QCOMPARE(cell(row, PictureListModel::OriginalSizeColumn),
                 QString::fromStdString(formatSize(bytes)));
    }

    // Each row goes on from the state the one before left.
    void headerTitlesStandOverTheirCells_data()
    {
        QTest::addColumn<QString>("whileTilesShow");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("tiles, then the list again") << QString() << false;
        QTest::newRow("pictures added while the tiles show") << QStringLiteral("add") << true;
        // Adds no pictures itself: the scroll bar it expects comes from the 18 rows (4 and 14)
        // that the data row before leaves in the list.
        QTest::newRow("window resized while the tiles show") << QStringLiteral("resize") << true;
    }

    void headerTitlesStandOverTheirCells()
    {
        QFETCH(QString, whileTilesShow);
        QFETCH(bool, scrolls);
        auto* viewSwitch = widget<QPushButton>("btn_tab_change");
        QTest::mouseClick(viewSwitch, Qt::LeftButton);
        QVERIFY(!list()->isVisible());
        if (whileTilesShow == QStringLiteral("add")) {
            QVERIFY(m_window->addFolder(m_more->path()));
            QTRY_VERIFY_WITH_TIMEOUT(settled(), loadTimeout);
        } else if (whileTilesShow == QStringLiteral("resize")) {
            m_window->resize(1200, 800);
            // A window system may apply a resize later, so the size is polled before the list is
            // shown again.
            QTRY_COMPARE(m_window->size(), QSize(1200, 800));
        }
        QTest::mouseClick(viewSwitch, Qt::LeftButton);
        QVERIFY(list()->isVisible());
        // Confirms the case is the intended one: a visible scroll bar can take width from the
        // viewport, and so move the cells the titles must match.
        QCOMPARE(list()->verticalScrollBar()->isVisible(), scrolls);
        const QRect rowRect = list()->visualRect(list()->model()->index(0, 0));
        const QFontMetrics metrics = list()->fontMetrics();
        const QList<std::pair<const char*, int>> titles = {
            {"header_name", PictureListModel::NameColumn},
            {"header_size", PictureListModel::PixelSizeColumn},
            {"header_orig", PictureListModel::OriginalSizeColumn},
            {"header_zip", PictureListModel::EstimatedSizeColumn},
            {"header_op", PictureListModel::RemoveColumn}};
        for (const auto& [name, column] : titles) {
            // The box is in viewport coordinates, while each title has its own, so both left edges
            // are mapped to the screen before they are compared.
            const QRect box = PictureListDelegate::cellRect(rowRect, column, metrics);
            const QLabel* title = widget<QLabel>(name);
            // Laid out before the list is painted, within the turn of the event loop that shows it.
            QTRY_COMPARE(title->mapToGlobal(QPoint(0, 0)).x(),
                         list()->viewport()->mapToGlobal(box.topLeft()).x());
            // A title could start at the right place and still be too wide or too narrow for its
            // column.
            QTRY_COMPARE(title->width(), box.width());
        }
    }
};

BRV_UI_TEST_MAIN(ListViewTest)
#include "list_view_test.moc"
