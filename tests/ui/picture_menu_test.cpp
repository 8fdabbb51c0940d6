// The menu on the pictures of the real main window, and what the rows and the header say of
// pictures this program made and of pictures that cannot get under the target size.

#include "scripted_prompts.h"
#include "scripted_window.h"
#include "tests/support/named_widget.h"
#include "ui_test_main.h"

#include "collection/picture_collection.h"
#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/image_ops.h"
#include "engine/picture_step.h"
#include "main_dlg.h"
#include "ui/picture_list_model.h"

#include <Magick++.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace {

// ImageMagick's plasma pattern is random, so the pixels and file sizes differ from run to run. The
// tests therefore compare with sizes read back from the program, not with fixed numbers. The
// extension in the path picks the file format.
void makePicture(const QString& path, int width, int height)
{
    Magick::Image image;
    image.size(Magick::Geometry(width, height));
    image.read("plasma:fractal");
    image.write(path.toStdString());
}

// Null when no popup is open and also when the open popup is not a menu, so the result doubles as
// the test for an open menu.
QMenu* openMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

} // namespace

// Each test function, and each data row, gets its own window and temporary folder from init(). A
// test adds files through the scripted chooser, waits for loading and estimates to settle, then
// reads rows through model roles and works the menu with real events. The work runs in the
// background, so most results are awaited with the QTRY macros; a plain check states that the
// effect is there at once.
class PictureMenuTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<CMainDlg> m_window;
    // Owned by the window: openScriptedWindow sets it in init(), and it dangles once cleanup()
    // resets the window.
    ScriptedPrompts* m_prompts = nullptr;

    template <class T> T* widget(const char* name) { return namedWidget<T>(*m_window, name); }
    PictureCollection& collection() { return m_window->collection(); }
    QString path(const QString& name) const { return m_folder->filePath(name); }
    QListView* list() { return widget<QListView>("lv_test1"); }
    QListView* tiles() { return widget<QListView>("tv_thumb"); }
    // Taken from the list, but openMenuOn also passes its indexes to the tile view, which works
    // only while both views show this one model.
    PictureListModel* model() { return qobject_cast<PictureListModel*>(list()->model()); }
    QString header() { return widget<QLabel>("text_imgNum")->text(); }

    QVariant data(int row, int role) { return model()->index(row, 0).data(role); }
    QString estimate(int row)
    {
        // Each column's text has its own role, CellTextRole plus the column number, so an index in
        // column 0 is enough to read any cell of the row.
        return data(row, PictureListModel::CellTextRole + PictureListModel::EstimatedSizeColumn)
            .toString();
    }
    QString note(int row) { return data(row, PictureListModel::NoteRole).toString(); }

    bool idle() { return !collection().isWorking() && !collection().isRunning(); }
    // A row still loading shows the placeholder text in its pixel size cell. With no rows the
    // answer is true.
    bool allLoaded()
    {
        for (int row = 0; row < model()->rowCount(); ++row) {
            if (data(row, PictureListModel::CellTextRole + PictureListModel::PixelSizeColumn) ==
                QStringLiteral("加载中..."))
                return false;
        }
        return true;
    }

    /// A picture this program made from a new source, which is gone afterwards.
    QString madePicture(const QString& name)
    {
        // For the name "made" the source is made_source.jpg, and the compressed picture is written
        // to the same folder.
        const QString source = path(name + QStringLiteral("_source.jpg"));
        makePicture(source, 160, 120);
        PictureItem item = buildPictureItem(source.toStdString());
        // The original size is filled in by hand here, before the item goes to compressPicture.
        item.originalSize = fileSize(item.sourcePath);
        const PictureStepResult made =
            compressPicture(item, folderOf(item.sourcePath), CompressionSettings::forBatch(5));
        QFile::remove(source);
        // The path comes from the result, because the compressor and not this helper decides the
        // name of the output.
        return QString::fromStdString(made.outputPath);
    }

    QString freshPicture(const QString& name)
    {
        makePicture(path(name), 160, 120);
        return path(name);
    }

    void addFiles(const QStringList& files)
    {
        // One selection for one opening of the chooser. The assignment drops any answers left
        // over, and the click below takes this one.
        m_prompts->fileAnswers = {files};
        QTest::mouseClick(widget<QPushButton>("btn_addFile"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(allLoaded() && idle(), 60000);
    }

    /// What the platform sends for the menu key: an event from the keyboard to the focus.
    static void menuKey(QWidget* focus)
    {
        // A keyboard event carries no picture under a pointer; its position is just the corner of
        // the focused widget. The menu has to go by the selection instead. sendEvent returns with
        // the menu still open, so the tests rely on a menu that does not block until it is closed.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(),
                                focus->mapToGlobal(QPoint()));
        QApplication::sendEvent(focus, &event);
    }

    /// Opens the menu on the picture of a row the way `how` says, as a person does.
    void openMenuOn(int row, const QString& how)
    {
        // The phrase in `how` is parsed: "tile" anywhere picks the tile view, and the beginning
        // picks the gesture. "Shift+F10 on a tile" matches neither "right click" nor "menu key",
        // so it ends in the last branch.
        QListView* view = how.contains(QStringLiteral("tile")) ? tiles() : list();
        // The button toggles between the two views, so clicking it while the wanted view is
        // already shown would switch away from it.
        if (!view->isVisible())
            QTest::mouseClick(widget<QPushButton>("btn_tab_change"), Qt::LeftButton);
        QTRY_VERIFY(view->isVisible());
        const QModelIndex index = model()->index(row, 0);
        // Taken after the wait above, since the position of a picture is known only once its view
        // is laid out.
        const QPoint at = view->visualRect(index).center();
        if (how.startsWith(QStringLiteral("right click"))) {
            // Mouse events go to the viewport, whose coordinates visualRect uses; keys go to the
            // view itself, which holds the focus.
            QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
            // The platform's context menu event follows the click, where it has not come yet.
            if (!openMenu()) {
                QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                        view->viewport()->mapToGlobal(at));
                QApplication::sendEvent(view->viewport(), &event);
            }
        } else {
            // The keyboard ways name no picture, so a left click first selects the row the menu is
            // to act on.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            view->setFocus();
            if (how.startsWith(QStringLiteral("menu key"))) {
                menuKey(view);
            } else {
                // No context menu event is sent here, so the key press itself has to open the
                // menu.
                QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
            }
        }
        QTRY_VERIFY(openMenu());
    }

    // Finds an item by its exact text. Null means either no such item or no open menu, so a test
    // for a missing item must first make sure that a menu is open.
    QAction* menuItem(const QString& text)
    {
        QMenu* menu = openMenu();
        if (!menu)
            return nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    /// Clicks the item, which closes the menu.
    void choose(QAction* action)
    {
        QMenu* menu = openMenu();
        QVERIFY(menu && action);
        // actionGeometry is in the menu's own coordinates, as mouseClick expects, so the click
        // lands on the item as a person's would.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QTRY_VERIFY(!openMenu());
    }

    // Does nothing but pass when no menu is open, so cleanup() can call it after any test.
    void closeMenu()
    {
        if (QMenu* menu = openMenu())
            menu->close();
        QTRY_VERIFY(!openMenu());
    }

private slots:
    // Runs once before all tests: the image library must be ready before makePicture, and the
    // program's folders before the first window opens.
    void initTestCase()
    {
        initImageLibrary();
        EnsureAppFolders();
    }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_window = openScriptedWindow(m_prompts);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Runs after a failed test too, which may have stopped with its menu open. The menu goes
    // first, then the window, and last the folder with the pictures that the window was showing.
    void cleanup()
    {
        closeMenu();
        m_window.reset();
        m_folder.reset();
    }

    // The strings are input to openMenuOn, not just labels: rewording one can send its row down
    // another branch.
    void menuIncludesAPictureAndLeavesItOutAgain_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("right click on a row") << QStringLiteral("right click on a row");
        QTest::newRow("right click on a tile") << QStringLiteral("right click on a tile");
        QTest::newRow("menu key on a row") << QStringLiteral("menu key on a row");
        QTest::newRow("Shift+F10 on a tile") << QStringLiteral("Shift+F10 on a tile");
    }

    // A picture this program made is left out and costs no estimate; the menu includes it, so it
    // is estimated and counted, and leaves it out again.
    void menuIncludesAPictureAndLeavesItOutAgain()
    {
        QFETCH(QString, how);
        // The rows follow the order of the list given here: row 0 is the picture already
        // compressed, row 1 the new one.
        addFiles({madePicture(QStringLiteral("made")), freshPicture(QStringLiteral("fresh.jpg"))});
        QCOMPARE(estimate(0), QStringLiteral("已压缩过"));
        QVERIFY(note(0).isEmpty());
        const PictureId made = model()->idAt(0);
        const auto level = static_cast<std::size_t>(collection().level());
        // A size of 0 in sizeByLevel means that no estimate was made for that level.
        QCOMPARE(collection().store().record(made)->sizeByLevel[level], 0u);
        // The expected percentage is worked out from the fresh picture alone, its file size
        // against its estimate at the current level. The other picture appears only in the count
        // after the comma.
        QTRY_COMPARE(header(),
                     QStringLiteral("共 1 张，可省约 %1，另 1 张已压缩过")
                         .arg(QString::fromStdString(formatSavedPercent(
                             fileSize(path(QStringLiteral("fresh.jpg")).toStdString()),
                             collection().store().record(model()->idAt(1))->sizeByLevel[level]))));

        openMenuOn(0, how);
        QAction* include = menuItem(QStringLiteral("也压缩这张"));
        QVERIFY(include && include->isCheckable() && include->isEnabled());
        QVERIFY(!include->isChecked());
        QVERIFY(menuItem(QStringLiteral("删除")));
        choose(include);

        // A size in KB in place of the words shows that including the picture started its
        // estimate.
        QTRY_VERIFY_WITH_TIMEOUT(estimate(0).endsWith(QStringLiteral("KB")), 60000);
        QCOMPARE(note(0), QStringLiteral("已压缩过，仍将再压缩"));
        // The note informs and does not warn, unlike the one for a picture that cannot reach the
        // target.
        QVERIFY(!data(0, PictureListModel::NoteWarnsRole).toBool());
        QVERIFY(
            data(0, Qt::ToolTipRole).toString().contains(QStringLiteral("已压缩过，仍将再压缩")));
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 60000);
        // The space after the count matters: the header puts a comma there when it has no saving
        // to give or nothing is counted in it.
        QTRY_VERIFY(header().startsWith(QStringLiteral("共 2 张 ")));
        QVERIFY(!header().contains(QStringLiteral("已压缩过")));

        // The second visit uses the menu key in the same view, so the checked state is seen
        // whichever way the menu was first opened.
        openMenuOn(0, how.contains(QStringLiteral("tile")) ? QStringLiteral("menu key on a tile")
                                                           : QStringLiteral("menu key on a row"));
        include = menuItem(QStringLiteral("也压缩这张"));
        QVERIFY(include && include->isChecked());
        choose(include);
        // Not awaited: leaving the picture out has to show in the row as soon as the click is
        // handled. The header may follow later.
        QCOMPARE(estimate(0), QStringLiteral("已压缩过"));
        QTRY_VERIFY(header().endsWith(QStringLiteral("，另 1 张已压缩过")));
    }

    // The menu acts on every selected picture, and the run compresses those it includes.
    void menuActsOnEverySelectedPicture()
    {
        addFiles({madePicture(QStringLiteral("first")), freshPicture(QStringLiteral("fresh.jpg")),
                  madePicture(QStringLiteral("second"))});
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
        // Rows 0 and 2 were made by this program and row 1 is new, so the selection mixes both
        // kinds.
        QCOMPARE(list()->selectionModel()->selectedRows().size(), 3);
        menuKey(list());
        QTRY_VERIFY(openMenu());
        // The menu is known to be open here, so null can only mean that the wording for one
        // picture is absent. The item says 2 although 3 are selected, since the fresh picture is
        // compressed anyway.
        QVERIFY(!menuItem(QStringLiteral("也压缩这张")));
        choose(menuItem(QStringLiteral("也压缩这 2 张")));
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 60000);
        for (const int row : {0, 2})
            QVERIFY2(estimate(row).endsWith(QStringLiteral("KB")), qPrintable(estimate(row)));

        QTest::mouseClick(widget<QPushButton>("btn_start"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!collection().isRunning(), 60000);
        // All three must be written: the fresh picture, and the two that would have been left out
        // without the menu.
        for (const PictureId id : collection().store().ids())
            QCOMPARE(collection().store().record(id)->run.state, RunOutcome::Written);
    }

    // During a run the menu does not open: its pictures stay as the run found them.
    void menuIsInertDuringARun()
    {
        addFiles({madePicture(QStringLiteral("made")), freshPicture(QStringLiteral("fresh.jpg"))});
        QTest::mouseClick(widget<QPushButton>("btn_start"), Qt::LeftButton);
        // Checked without waiting, so the click itself must start the run; otherwise the events
        // below would not test a running one.
        QVERIFY(collection().isRunning());
        const QPoint at = list()->visualRect(model()->index(0, 0)).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, list()->viewport()->mapToGlobal(at));
        // Both ways in are tried, mouse and keyboard. sendEvent delivers at once, so the check
        // after them needs no wait.
        QApplication::sendEvent(list()->viewport(), &click);
        menuKey(list());
        QVERIFY(!openMenu());
        QTRY_VERIFY_WITH_TIMEOUT(!collection().isRunning(), 60000);
        QCOMPARE(estimate(0), QStringLiteral("已压缩过"));
    }

    // With the setting on, every such picture is compressed: the menu shows it so and leaves
    // nothing to choose, and the row says it.
    void settingIncludesThemAll()
    {
        addFiles({madePicture(QStringLiteral("made"))});
        OutputOptions include;
        include.includeCompressed = true;
        // Set on the collection directly, without the settings dialog, after the picture was
        // loaded as left out; its estimate must follow the change.
        collection().setOutputOptions(include);
        QTRY_VERIFY_WITH_TIMEOUT(estimate(0).endsWith(QStringLiteral("KB")), 60000);
        QCOMPARE(note(0), QStringLiteral("已压缩过，仍将再压缩"));
        openMenuOn(0, QStringLiteral("right click on a row"));
        QAction* item = menuItem(QStringLiteral("也压缩这张"));
        // Checked because the picture is included, disabled because the setting and not the menu
        // decides it.
        QVERIFY(item && item->isChecked() && !item->isEnabled());
    }

    // A picture that cannot get under the target says so as soon as its estimate is made, in the
    // warning colour, with the size in its tooltip; the header counts it apart.
    void pictureBeyondTheTargetSaysSoBeforeTheRun()
    {
        addFiles({freshPicture(QStringLiteral("photo.jpg"))});
        CompressionGoal goal;
        goal.kind = GoalKind::MaxSize;
        // A JPEG's headers and tables alone take more than 100 bytes, so neither lower quality nor
        // smaller dimensions can reach this target.
        goal.maxBytes = 100;
        collection().setGoal(goal);
        QTRY_VERIFY_WITH_TIMEOUT(estimate(0) == QStringLiteral("超出目标"), 60000);
        // The failed state has one role per column, counted from CellFailedRole in the way
        // estimate() counts from CellTextRole.
        QVERIFY(data(0, PictureListModel::CellFailedRole + PictureListModel::EstimatedSizeColumn)
                    .toBool());
        QCOMPARE(note(0), QStringLiteral("无法压缩到目标大小以内"));
        QVERIFY(data(0, PictureListModel::NoteWarnsRole).toBool());
        QVERIFY(data(0, Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("即使缩小尺寸，也无法压缩到 100.00 B 以内")));
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 60000);
        // With no picture left that can be compressed, the header gives no percentage at all.
        QTRY_COMPARE(header(), QStringLiteral("共 1 张，均无法压缩"));

        // Back in the level mode the picture has its size again.
        collection().setGoal(CompressionGoal{});
        QTRY_VERIFY_WITH_TIMEOUT(estimate(0).endsWith(QStringLiteral("KB")), 60000);
        QVERIFY(note(0).isEmpty());
    }
};

// The generated main sets up the temporary profile before QApplication exists, because Qt reads
// the platform and folder variables from the environment.
BRV_UI_TEST_MAIN(PictureMenuTest)
#include "picture_menu_test.moc"
