// The picture collection in the real main window: adding, rows and tiles, removing, drops on a
// filled list, the selection and the preview keeping together, the batch run and its stop, and
// closing while work runs.

#include "scripted_prompts.h"
#include "scripted_window.h"
#include "tests/support/named_widget.h"
#include "ui_test_main.h"

#include "collection/picture_collection.h"
#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/image_ops.h"
#include "engine/picture_step.h"
#include "loading_dlg.h"
#include "main_dlg.h"
#include "ui/display_language.h"
#include "ui/picture_list_delegate.h"
#include "ui/picture_list_model.h"
#include "ui/rows_on_show.h"
#include "window_rows.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <Magick++.h>

#include <memory>
#include <optional>
#include <type_traits>

namespace {

void makePicture(const QString& path, int width, int height)
{
    Magick::Image image;
    image.size(Magick::Geometry(width, height));
    image.read("plasma:fractal");
    image.write(path.toStdString());
}

/// Drags `paths` from the file manager onto `target` and drops them there, as the window system
/// delivers it: enter, a move, the drop.
void dropFiles(QWidget* target, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at + QPoint(4, 4), actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(at + QPoint(4, 4), actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

/// What one collection event carried, each time the window thread received it. Events a worker
/// emits reach the window queued, so this records them the same way, after the window's own
/// handlers have run; a QSignalSpy would record them on the worker's thread.
class Received : public QObject
{
public:
    template <typename... Args>
    Received(CollectionEvents& events, void (CollectionEvents::*signal)(Args...))
    {
        connect(
            &events, signal, this,
            [this](std::decay_t<Args>... args) { m_calls.append({QVariant::fromValue(args)...}); },
            Qt::QueuedConnection);
    }

    qsizetype size() const { return m_calls.size(); }
    bool isEmpty() const { return m_calls.isEmpty(); }
    /// The first argument of the first time received.
    QVariant firstArgument() const { return m_calls.front().front(); }
    /// True once the event has been received once more, within timeoutMs.
    bool wait(int timeoutMs)
    {
        const qsizetype before = m_calls.size();
        return QTest::qWaitFor([&] { return m_calls.size() > before; }, timeoutMs);
    }

private:
    QList<QVariantList> m_calls;
};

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
    QListView* list() { return widget<QListView>("lv_test1"); }
    PictureListModel* model() { return qobject_cast<PictureListModel*>(list()->model()); }

    QString cell(int row, int column)
    {
        return list()
            ->model()
            ->index(row, 0)
            .data(PictureListModel::CellTextRole + column)
            .toString();
    }

    bool idle() { return !collection().isWorking() && !collection().isRunning(); }

    bool allLoaded()
    {
        for (int row = 0; row < model()->rowCount(); ++row) {
            if (cell(row, PictureListModel::PixelSizeColumn) == QStringLiteral("加载中..."))
                return false;
        }
        return true;
    }

    int estimatesShown()
    {
        int shown = 0;
        for (int row = 0; row < model()->rowCount(); ++row)
            shown +=
                cell(row, PictureListModel::EstimatedSizeColumn) != QStringLiteral("计算中...");
        return shown;
    }

    void clickRemoveCell(int row)
    {
        const QRect rowRect = list()->visualRect(model()->index(row, 0));
        const QPoint at = PictureListDelegate::cellRect(rowRect, PictureListModel::RemoveColumn,
                                                        list()->fontMetrics())
                              .center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
    }

    void clickRow(int row)
    {
        const QRect rowRect = list()->visualRect(model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          QPoint(rowRect.left() + 40, rowRect.center().y()));
    }

    /// The picture of the highlighted row; 0 when none is highlighted.
    PictureId highlighted() { return model()->idAt(list()->currentIndex().row()); }

    /// The picture the preview pane compares; 0 when it compares none.
    PictureId previewed()
    {
        const PictureStore& store = collection().store();
        for (const PictureId id : store.ids()) {
            const std::optional<PictureRecord> record = store.record(id);
            if (record && collection().comparedPreview().isShowing(record->item))
                return id;
        }
        return 0;
    }

    PictureId idOf(const QString& file)
    {
        return collection().store().idOfSource(file.toStdString());
    }

    /// The highlighted row and the preview show `id`, in the list and the tiles alike.
    bool showsTogether(PictureId id)
    {
        auto* tiles = widget<QListView>("tv_thumb");
        return id != 0 && highlighted() == id && previewed() == id &&
               model()->idAt(tiles->currentIndex().row()) == id &&
               list()->selectionModel()->isRowSelected(model()->rowOf(id)) &&
               list()->selectionModel()->selectedRows().size() == 1 &&
               widget<QWidget>("img_preview")->isVisible();
    }

    void addFiles(const QStringList& files)
    {
        m_prompts->fileAnswers = {files};
        QTest::mouseClick(widget<QPushButton>("btn_addFile"), Qt::LeftButton);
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

    // A picture this program made says so in its row and tooltip and adds to no sum; once the
    // settings include such pictures, it is estimated like any other.
    void pictureAlreadyCompressedSaysSo()
    {
        makePicture(path("photo.jpg"), 320, 240);
        PictureItem item = buildPictureItem(path("photo.jpg").toStdString());
        item.originalSize = fileSize(item.sourcePath);
        const PictureStepResult made =
            compressPicture(item, folderOf(item.sourcePath), CompressionSettings::forBatch(5));
        QVERIFY(made.ok());
        const QString output = QString::fromStdString(made.outputPath);
        addFiles({output, path("photo.jpg")});
        QTRY_VERIFY_WITH_TIMEOUT(allLoaded() && idle(), 60000);

        QCOMPARE(cell(0, PictureListModel::EstimatedSizeColumn), QStringLiteral("已压缩过"));
        QVERIFY(model()
                    ->index(0, 0)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("本软件已压缩过这张图片")));
        QVERIFY(cell(1, PictureListModel::EstimatedSizeColumn).endsWith(QStringLiteral("KB")));

        OutputOptions include;
        include.includeCompressed = true;
        collection().setOutputOptions(include);
        QTRY_VERIFY_WITH_TIMEOUT(
            cell(0, PictureListModel::EstimatedSizeColumn).endsWith(QStringLiteral("KB")), 60000);
    }

    void addedPicturesFillTheirRowsAndCanBeRemoved()
    {
        makePicture(path("big.jpg"), 1960, 1180);
        makePicture(path("small.png"), 40, 30);
        makePicture(path("scan.bmp"), 300, 200);
        addFiles({path("big.jpg"), path("small.png"), path("scan.bmp")});

        QCOMPARE(widget<QStackedWidget>("tab_main")->currentIndex(), 1);
        QCOMPARE(model()->rowCount(), 3);
        // The name is there at once, whether or not the picture has been read yet.
        for (const auto& [row, name] : {std::pair{0, "big.jpg"}, {1, "small.png"}, {2, "scan.bmp"}})
            QCOMPARE(cell(row, PictureListModel::NameColumn), QString::fromLatin1(name));
        // A row says it is loading until its picture's details are in; a fast worker may be done
        // already.
        QVERIFY((QStringList{QStringLiteral("加载中..."), QStringLiteral("300*200")})
                    .contains(cell(2, PictureListModel::PixelSizeColumn)));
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
        clickRow(2);
        addFiles({path("big.jpg")});
        QCOMPARE(model()->rowCount(), 3);
        QCOMPARE(list()->currentIndex().row(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(idle(), 60000);
        for (int remaining = 3; remaining > 0; --remaining) {
            clickRemoveCell(remaining - 1);
            QTRY_COMPARE(model()->rowCount(), remaining - 1);
            QCOMPARE(m_prompts->tips.back().message, QStringLiteral("是否确定删除这张图片?"));
        }
        QCOMPARE(widget<QLabel>("text_imgNum")->text(), QStringLiteral("共 0 张"));
        QCOMPARE(widget<QListView>("tv_thumb")->model()->rowCount(), 0);
        QCOMPARE(widget<QStackedWidget>("tab_main")->currentIndex(), 0);
        // The pictures page is hidden now; the pane is left in its empty state.
        QVERIFY(!widget<QLabel>("text_pre_loading")->isHidden());
        QVERIFY(widget<QWidget>("img_preview")->isHidden());
    }

    // A picture can be removed while the others still load; every row that stays fills in with
    // its own picture's details.
    void removingWhileOthersLoadKeepsEachRowItsOwn()
    {
        QStringList files;
        for (int i = 0; i < 8; ++i) {
            files << path(QStringLiteral("w%1.jpg").arg(i));
            makePicture(files.back(), 1600 + 8 * i, 1200 + i);
        }
        addFiles(files);
        QCOMPARE(model()->rowCount(), 8);
        QVERIFY(collection().isWorking());
        clickRemoveCell(5);
        QTRY_COMPARE(model()->rowCount(), 7);
        clickRemoveCell(1);
        QTRY_COMPARE(model()->rowCount(), 6);
        QCOMPARE(collection().store().count(), 6);
        QVERIFY2(!allLoaded(), "the removals came after the loads; make the pictures larger");
        files.removeAt(5);
        files.removeAt(1);
        QTRY_VERIFY_WITH_TIMEOUT(allLoaded(), 60000);
        for (int row = 0; row < files.size(); ++row) {
            const int i = QFileInfo(files[row]).baseName().mid(1).toInt();
            QCOMPARE(cell(row, PictureListModel::NameColumn), QFileInfo(files[row]).fileName());
            QCOMPARE(cell(row, PictureListModel::PixelSizeColumn),
                     QStringLiteral("%1*%2").arg(1600 + 8 * i).arg(1200 + i));
        }
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 120000);
        QVERIFY(widget<QLabel>("text_imgNum")->text().startsWith(QStringLiteral("共 6 张")));
    }

    // Files and folders dropped on the start page, and on a list that already has pictures, in
    // the list or the tiles.
    void dropsAreAdded_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("folder");
        for (const char* target : {"imgcanvas_target1", "lv_test1", "tv_thumb"}) {
            QTest::addRow("files on %s", target) << QByteArray(target) << false;
            QTest::addRow("a folder on %s", target) << QByteArray(target) << true;
        }
    }

    void dropsAreAdded()
    {
        QFETCH(QByteArray, target);
        QFETCH(bool, folder);
        const bool startPage = target == "imgcanvas_target1";
        makePicture(path("first.png"), 40, 30);
        QVERIFY(QDir(m_folder->path()).mkpath("dropped/inner"));
        makePicture(path("dropped/one.jpg"), 64, 48);
        makePicture(path("dropped/inner/two.png"), 32, 24);
        if (!startPage) {
            addFiles({path("first.png")});
            QCOMPARE(model()->rowCount(), 1);
            QCOMPARE(widget<QStackedWidget>("tab_main")->currentIndex(), 1);
        }
        if (target == "tv_thumb") {
            QTest::mouseClick(widget<QPushButton>("btn_tab_change"), Qt::LeftButton);
            QTRY_VERIFY(widget<QListView>("tv_thumb")->isVisible());
        }
        QWidget* dropArea = startPage ? widget<QWidget>(target.constData())
                                      : widget<QListView>(target.constData())->viewport();
        QVERIFY(dropArea->isVisible());
        const QStringList dropped =
            folder ? QStringList{path("dropped")}
                   : QStringList{path("dropped/one.jpg"), path("dropped/inner/two.png")};
        dropFiles(dropArea, dropped);
        if (QTest::currentTestFailed())
            return;
        const int before = startPage ? 0 : 1;
        QTRY_COMPARE(model()->rowCount(), before + 2);
        QCOMPARE(widget<QStackedWidget>("tab_main")->currentIndex(), 1);
        QVERIFY(idOf(path("dropped/one.jpg")) != 0);
        QVERIFY(idOf(path("dropped/inner/two.png")) != 0);
        // The first picture the drop listed is the one selected.
        QCOMPARE(highlighted(), model()->idAt(before));
        QTRY_VERIFY_WITH_TIMEOUT(allLoaded(), 60000);
        QVERIFY(m_prompts->tips.empty());
    }

    // The highlighted row and the preview show the same picture whatever happens to the list:
    // clicks, arrow keys, adds, level changes, removals and runs.
    void highlightAndPreviewStayTogether()
    {
        QStringList files;
        for (int i = 0; i < 5; ++i) {
            files << path(QStringLiteral("s%1.png").arg(i));
            makePicture(files.back(), 60 + 10 * i, 40 + 10 * i);
        }
        addFiles(files.mid(0, 4));
        QTRY_VERIFY_WITH_TIMEOUT(allLoaded(), 60000);
        QTRY_VERIFY(showsTogether(idOf(files[0])));

        clickRow(2);
        QTRY_VERIFY(showsTogether(idOf(files[2])));
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_Down);
        QTRY_VERIFY(showsTogether(idOf(files[3])));
        QTest::keyClick(list(), Qt::Key_Up);
        QTest::keyClick(list(), Qt::Key_Up);
        QTRY_VERIFY(showsTogether(idOf(files[1])));

        // The level changes every row; the highlight stays where it is.
        widget<QSlider>("sb_quarlity")->setValue(60);
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 120000);
        QVERIFY(showsTogether(idOf(files[1])));

        // An add shows the picture added.
        addFiles({files[4]});
        QTRY_VERIFY_WITH_TIMEOUT(allLoaded(), 60000);
        QTRY_VERIFY(showsTogether(idOf(files[4])));

        // A removal above leaves the highlighted picture highlighted and shown.
        clickRow(3);
        QTRY_VERIFY(showsTogether(idOf(files[3])));
        clickRemoveCell(0);
        QTRY_COMPARE(model()->rowCount(), 4);
        QTRY_VERIFY(showsTogether(idOf(files[3])));
        // Removing the highlighted picture hands both to a neighbour.
        clickRemoveCell(model()->rowOf(idOf(files[3])));
        QTRY_COMPARE(model()->rowCount(), 3);
        const PictureId neighbour = highlighted();
        QVERIFY(neighbour != 0);
        QTRY_VERIFY(showsTogether(neighbour));

        // A run and the estimates after it leave both where they were.
        clickRow(0);
        const PictureId chosen = idOf(files[1]);
        QTRY_VERIFY(showsTogether(chosen));
        Received ended(collection().events(), &CollectionEvents::runEnded);
        QTest::mouseClick(widget<QPushButton>("btn_start"), Qt::LeftButton);
        QVERIFY(ended.wait(120000));
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 120000);
        QTRY_VERIFY(showsTogether(chosen));
        QTest::keyClick(list(), Qt::Key_Down);
        QTRY_VERIFY(showsTogether(model()->idAt(1)));
    }

    // A picture that cannot be read says so in the preview pane, as its row does.
    void anUnreadablePictureSaysSoInThePreview()
    {
        makePicture(path("fine.png"), 80, 60);
        QFile letter(path("letter.jpg"));
        QVERIFY(letter.open(QIODevice::WriteOnly));
        letter.write("This is a letter, not a picture.\n");
        letter.close();
        addFiles({path("letter.jpg"), path("fine.png")});
        QTRY_VERIFY_WITH_TIMEOUT(allLoaded(), 60000);
        QCOMPARE(cell(0, PictureListModel::PixelSizeColumn), QStringLiteral("无法读取"));
        QCOMPARE(highlighted(), idOf(path("letter.jpg")));
        auto* note = widget<QLabel>("text_pre_loading");
        QTRY_COMPARE(note->text(), QStringLiteral("无法读取"));
        QVERIFY(note->isVisible());
        QVERIFY(!widget<QWidget>("img_preview")->isVisible());

        clickRow(1);
        QTRY_VERIFY(widget<QWidget>("img_preview")->isVisible());
        QVERIFY(!note->isVisible());
        clickRow(0);
        QTRY_VERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("无法读取"));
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
        addFiles(files);
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 60000);

        std::vector<std::vector<int>> told;
        RowsOnShow probe(list(), widget<QListView>("tv_thumb"),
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

        list()->scrollToTop();
        list()->scrollToBottom();
        QTRY_VERIFY(!told.empty());
        checkOnShow(list(), told.back());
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
        list()->scrollToBottom();
        const int first = 0;
        const QModelIndex firstRow = model()->index(first, 0);
        QVERIFY(!list()->viewport()->rect().intersects(list()->visualRect(firstRow)));

        const std::optional<PictureRecord> record =
            collection().store().record(model()->idAt(first));
        QVERIFY(record);
        addFiles({QString::fromStdString(record->item.sourcePath)});
        QCOMPARE(model()->rowCount(), 30);
        QCOMPARE(list()->currentIndex().row(), first);
        // Estimates that arrive meanwhile lay the rows out again before the view scrolls.
        QTRY_VERIFY(list()->viewport()->rect().contains(list()->visualRect(firstRow)));
    }

    void batchNextToTheSourcesOpensTheFolder()
    {
        makePicture(path("photo.jpg"), 320, 240);
        QVERIFY(m_window->addFolder(m_folder->path()));
        QTRY_VERIFY(idle());
        for (const char* expected : {"photo_brvyasuo.jpg", "photo_brvyasuo(0).jpg"}) {
            // The second run at another level, which makes the picture again.
            if (QFileInfo::exists(path("photo_brvyasuo.jpg")))
                widget<QSlider>("sb_quarlity")->setValue(40);
            QTest::mouseClick(m_window->findChild<QAbstractButton*>("btn_start"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path(expected)) && idle(), 60000);
        }
        QTRY_COMPARE(m_prompts->urls.size(), 2);
        QCOMPARE(m_prompts->urls.back(), QUrl::fromLocalFile(m_folder->path()));
        QVERIFY(!m_window->loadingDlg()->isVisible());
    }

    // Each run's header counts what that run did, from nothing.
    void aSecondRunCountsFromZero()
    {
        makePicture(path("a.jpg"), 640, 480);
        makePicture(path("b.jpg"), 480, 360);
        QVERIFY(m_window->addFolder(m_folder->path()));
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 60000);
        auto* header = widget<QLabel>("text_imgNum");
        Received ended(collection().events(), &CollectionEvents::runEnded);
        QTest::mouseClick(widget<QPushButton>("btn_start"), Qt::LeftButton);
        QVERIFY(ended.wait(120000));
        QTRY_VERIFY(header->text().startsWith(QStringLiteral("已压缩 2 张")));

        // Every header shown during the second run, in order; connected after the window's
        // own connection, so the label holds the new text when it is read.
        QStringList shown;
        const QObject listening;
        connect(model(), &PictureListModel::totalsChanged, &listening,
                [&] { shown << header->text(); });
        // At another level, so both pictures are made again.
        widget<QSlider>("sb_quarlity")->setValue(40);
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 60000);
        shown.clear();
        QTest::mouseClick(widget<QPushButton>("btn_start"), Qt::LeftButton);
        QVERIFY(ended.wait(120000));
        QTRY_VERIFY(!shown.isEmpty() && shown.back().startsWith(QStringLiteral("已压缩 2 张")));
        QVERIFY2(shown.front().startsWith(QStringLiteral("已压缩 0 张")),
                 qPrintable(shown.join(" | ")));
        int counted = 0;
        for (const QString& text : shown) {
            const int count = text.section(QLatin1Char(' '), 1, 1).toInt();
            QVERIFY2(text.startsWith(QStringLiteral("已压缩 ")) && count >= counted,
                     qPrintable(shown.join(" | ")));
            counted = count;
        }
    }

    // A target size that only a smaller picture gets under says so in the row, before the run and
    // after it, with the output's pixel size, in the window's language.
    void aTargetSizeThatShrinksThePictureSaysSo_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("said");
        QTest::newRow("Chinese") << true << QStringLiteral("已缩小到 %1 x %2 以符合 2 KB");
        QTest::newRow("English") << false << QStringLiteral("Shrunk to %1 x %2 to fit 2 KB");
    }
    void aTargetSizeThatShrinksThePictureSaysSo()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, said);
        const UiTranslations translations(chinese);
        windowRows::makePicture(path("plasma.jpg"), 1200, 900, "plasma:fractal");
        addFiles({path("plasma.jpg")});
        collection().setGoal({GoalKind::MaxSize, 2 * 1024, 0});
        QTRY_VERIFY_WITH_TIMEOUT(allLoaded() && idle(), 120000);
        const QString estimated = model()->index(0, 0).data(PictureListModel::NoteRole).toString();

        Received ended(collection().events(), &CollectionEvents::runEnded);
        QTest::mouseClick(widget<QPushButton>("btn_start"), Qt::LeftButton);
        QVERIFY(ended.wait(120000));
        const QSize written = QImageReader(path("plasma_brvyasuo.jpg")).size();
        QVERIFY(written.width() < 1200 && written.height() < 900);
        const QString wanted = said.arg(written.width()).arg(written.height());
        QCOMPARE(estimated, wanted);
        QCOMPARE(model()->index(0, 0).data(PictureListModel::NoteRole).toString(), wanted);
        QVERIFY(model()->index(0, 0).data(Qt::ToolTipRole).toString().contains(wanted));
    }

    // After Stop the progress display says what it waits for, and the header then names what
    // was written and what was not started.
    void stopTellsWhatItWaitsForAndWhatWasLeft()
    {
        constexpr int pictures = 10;
        for (int i = 0; i < pictures; ++i)
            makePicture(path(QStringLiteral("t%1.jpg").arg(i)), 2000, 1500);
        QVERIFY(m_window->addFolder(m_folder->path()));
        QTRY_VERIFY_WITH_TIMEOUT(allLoaded(), 120000);
        CollectionEvents& events = collection().events();
        Received written(events, &CollectionEvents::pictureWritten);
        Received ended(events, &CollectionEvents::runEnded);
        // Told on the window thread, while the stop is asked for.
        QSignalSpy stopping(&events, &CollectionEvents::runStopping);
        QTest::mouseClick(widget<QPushButton>("btn_start"), Qt::LeftButton);
        QVERIFY(written.wait(120000));
        QVERIFY2(ended.isEmpty(), "the run ended before it could be stopped");

        LoadingDlg* loading = m_window->loadingDlg();
        QTest::mouseClick(loading->findChild<QAbstractButton*>("btn_close"), Qt::LeftButton);
        QCOMPARE(stopping.size(), 1);
        const int inProgress = stopping.front().front().toInt();
        QVERIFY(inProgress >= 0);
        const QString waiting =
            inProgress > 0
                ? QStringLiteral("正在结束当前操作，等待 %1 张图片完成...").arg(inProgress)
                : QStringLiteral("正在结束当前操作...");
        auto* description = loading->findChild<QLabel*>("text_describe");
        QCOMPARE(description->text(), waiting);
        QVERIFY(loading->isVisible());
        // Progress that still arrives while stopping leaves the description alone.
        QStringList whileStopping;
        const QObject listening;
        connect(&events, &CollectionEvents::runProgress, &listening,
                [&] { whileStopping << description->text(); });
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 120000);
        QVERIFY(!loading->isVisible());
        for (const QString& text : whileStopping)
            QCOMPARE(text, waiting);

        const RunAccount account = ended.firstArgument().value<RunAccount>();
        QVERIFY(account.stopped);
        QCOMPARE(account.total, pictures);
        QVERIFY(account.written >= 1);
        QVERIFY(account.notStarted > 0);
        QCOMPARE(account.written + account.failed + account.notStarted, pictures);
        const QStringList outputs =
            QDir(m_folder->path()).entryList({QStringLiteral("*_brvyasuo.jpg")}, QDir::Files);
        QCOMPARE(outputs.size(), account.written);
        // The header is summed up once the run's end has reached it.
        const auto header = [this] { return widget<QLabel>("text_imgNum")->text(); };
        QTRY_VERIFY2(header().startsWith(QStringLiteral("已压缩 %1 张").arg(account.written)) &&
                         header().endsWith(QStringLiteral("，%1 张未开始").arg(account.notStarted)),
                     qPrintable(header()));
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
            Received ended(collection().events(), &CollectionEvents::runEnded);
            QTest::mouseClick(m_window->findChild<QAbstractButton*>("btn_start"), Qt::LeftButton);
            QVERIFY(collection().isRunning());
            // Closing stops the run; the window stays until the pictures under way are written.
            m_window->close();
            QVERIFY(m_window->isVisible() || !ended.isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 60000);
            QCOMPARE(ended.size(), 1);
            const RunAccount account = ended.firstArgument().value<RunAccount>();
            QCOMPARE(account.written + account.notStarted, 4);
            const QStringList outputs =
                QDir(m_folder->path()).entryList({QStringLiteral("*_brvyasuo.jpg")}, QDir::Files);
            QCOMPARE(outputs.size(), account.written);
            for (const QString& output : outputs)
                QVERIFY2(!QImage(path(output)).isNull(), qPrintable(output));
        } else {
            QTRY_VERIFY(collection().isWorking());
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
