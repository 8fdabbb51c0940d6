// The main window: opening state, chrome, view switch, output folder, level, progress
// display, menus and the close procedure.

#include "scripted_prompts.h"
#include "tests/support/named_widget.h"
#include "ui_test_main.h"
#include "updater_beside.h"

#include "loading_dlg.h"
#include "main_dlg.h"
#include "main_menus.h"

#include "collection/picture_collection.h"
#include "core/app_folders.h"
#include "core/app_info.h"
#include "core/settings.h"
#include "resources/string_table.h"
#include "ui/display_language.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QUrlQuery>
#include <QWidget>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

/// An installation file naming an update service, for as long as it lives.
class ServiceConfigured
{
public:
    // The path in force is saved in the initialiser, before the body replaces it. The file is
    // closed when the constructor ends, so its contents are on disk before anyone can read them.
    ServiceConfigured() : m_before(AppInfo().installConfigPath)
    {
        const QString path = m_folder.filePath(QStringLiteral("config.ini"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("[Service]\nurl=https://service.example/\n");
        AppInfo().installConfigPath = path.toStdString();
    }
    // Runs before the members are destroyed, so the old path is back in place before the temporary
    // folder disappears.
    ~ServiceConfigured() { AppInfo().installConfigPath = m_before; }
    // A copy would put the old path back a second time, possibly while another object still needs
    // its own.
    ServiceConfigured(const ServiceConfigured&) = delete;
    ServiceConfigured& operator=(const ServiceConfigured&) = delete;

private:
    QTemporaryDir m_folder;
    std::string m_before;
};

} // namespace

// Each test gets a fresh window: QtTest calls init before and cleanup after every test and every
// data row. The window owns the scripted prompts and m_prompts only points at them, so after
// m_window.reset() that pointer is stale until init runs again. AppInfo, the config file, the home
// folder and the updater's place are shared by all tests, which is why init, cleanup and some
// tests put them into a known state.
class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CMainDlg> m_window;
    ScriptedPrompts* m_prompts = nullptr;
    QTemporaryDir m_records;

    /// Where the stand-in updater records the arguments it was started with.
    QString updaterRecord() const { return m_records.filePath("updater-arguments"); }

    // Looks in the current window on each call, so no control is kept across the replacement of
    // the window.
    template <class T> T* widget(const char* name) { return namedWidget<T>(*m_window, name); }
    // A disabled control would swallow the click and the test would go wrong somewhere later, so
    // this is checked first. A failed check returns only from this helper: the test is marked as
    // failed, but its next lines still run.
    void click(QWidget* control)
    {
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }

    QWidget* overlay() { return m_window->findChild<QWidget*>("bkgnd_hm"); }

    // Triggers the first action with exactly this text, without opening the menu. Returning from
    // inside the loop keeps a hit away from the failure at the end. The texts passed in are
    // Chinese, so the window has to run in that language.
    void triggerMenuItem(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                return;
            }
        }
        QFAIL(qPrintable("no menu item " + text));
    }

private slots:
    // The updater is a separate process and inherits the environment, so the variable tells it
    // where to leave its record.
    void initTestCase()
    {
        QVERIFY(m_records.isValid());
        qputenv("BRV_UPDATER_RECORD", QFile::encodeName(updaterRecord()));
    }

    // Leaves no updater behind for whatever runs from the same folder next.
    void cleanupTestCase() { placeUpdater(UpdaterBeside::Missing); }

    // Also called from within tests that need a second window. They reset m_window first, so the
    // old window is gone before the new one is made.
    void init()
    {
        auto prompts = std::make_unique<ScriptedPrompts>();
        m_prompts = prompts.get();
        m_window = std::make_unique<CMainDlg>(std::move(prompts));
        m_window->OnInit();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // AppInfo outlives the window, so an account or an update flag set by one test would reach
        // the next. Both are cleared after OnInit, which means a test has to set its own values
        // after this point.
        AppInfo().updateAvailable = 0;
        AppInfo().supportAccount.clear();
    }

    // The default output folder depends on whether Pictures exists under the home folder. Removing
    // it here, contents included, lets the next test count on the home folder as the default. The
    // window goes first, so nothing of it is still using the folder.
    void cleanup()
    {
        m_window.reset();
        QDir(QDir::homePath() + "/Pictures").removeRecursively();
    }

    // Records the state the other tests start from: original folder chosen, output controls
    // disabled, first main page, thumbnail button and level 5. A changed default shows up here
    // first.
    void opensInItsFirstState()
    {
        QCOMPARE(m_window->windowTitle(), QString::fromStdString(uiString("title")));
        QCOMPARE(widget<QLabel>("title_text")->text(), QStringLiteral("Brivel图片压缩软件 v5.6.6"));
        QCOMPARE(m_window->size(), QSize(1020, 670));
        QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!widget<QPushButton>("btn_restore")->isVisible());
        QVERIFY(widget<QPushButton>("btn_max")->isVisible());
        QVERIFY(widget<QRadioButton>("original_folder")->isChecked());
        QVERIFY(!widget<QRadioButton>("custom_folder")->isChecked());
        QVERIFY(!widget<QLineEdit>("edit_outpath")->isEnabled());
        QVERIFY(!widget<QPushButton>("btn_selectFolder")->isEnabled());
        QVERIFY(!widget<QPushButton>("win_selectFolder")->isEnabled());
        QCOMPARE(widget<QStackedWidget>("tab_main")->currentIndex(), 0);
        // Page 1 of the picture views goes with the thumbnail skin and page 0 with the list skin;
        // viewSwitchAlternates starts from this pair.
        QCOMPARE(widget<QStackedWidget>("tab_image")->currentIndex(), 1);
        QCOMPARE(widget<QPushButton>("btn_tab_change")->property("skin").toString(),
                 QStringLiteral("_skin.btn.thumbnail"));
        QCOMPARE(widget<QSlider>("sb_quarlity")->value(), 5);
        QCOMPARE(widget<QSlider>("sb_quarlity")->minimum(), 0);
        QCOMPARE(widget<QSlider>("sb_quarlity")->maximum(), 100);
        QCOMPARE(widget<QLabel>("text_quarlity")->text(), QStringLiteral("5"));
        // The level is held by the slider, its label and the collection, and all three must agree
        // before anyone moves the slider.
        QCOMPARE(m_window->collection().level(), 5);
        QCOMPARE(widget<QLabel>("text_imgNum")->text(), QStringLiteral("共 0 张"));
        QVERIFY(!overlay()->isVisible());
        QVERIFY(!m_window->loadingDlg()->isVisible());
        QVERIFY(!m_window->collection().isRunning());
    }

    // The window system may apply a new window state only after the click returns, so each change
    // is waited for. The buttons are looked at only once the state has arrived.
    void maximiseAndRestoreSwapTheirButtons()
    {
        click(widget<QPushButton>("btn_max"));
        QTRY_VERIFY(m_window->isMaximized());
        QVERIFY(widget<QPushButton>("btn_restore")->isVisible());
        QVERIFY(!widget<QPushButton>("btn_max")->isVisible());

        click(widget<QPushButton>("btn_restore"));
        QTRY_VERIFY(!m_window->isMaximized());
        QVERIFY(!widget<QPushButton>("btn_restore")->isVisible());
        QVERIFY(widget<QPushButton>("btn_max")->isVisible());

        click(widget<QPushButton>("btn_min"));
        QTRY_VERIFY(m_window->isMinimized());
        // Minimising is neither maximised nor restored: the buttons stay as they were.
        QVERIFY(!widget<QPushButton>("btn_restore")->isVisibleTo(m_window.get()));
        // isVisibleTo asks whether the button would show if the window did, which leaves the
        // window's own state out of the answer.
        QVERIFY(widget<QPushButton>("btn_max")->isVisibleTo(m_window.get()));
    }

    // The window opens on page 1, so the first click leads to page 0, the second back to 1 and the
    // third to 0 again. Page and skin are checked together, since they have to change together.
    void viewSwitchAlternates()
    {
        const QList<std::pair<int, QString>> expected = {{0, QStringLiteral("_skin.btn.list")},
                                                         {1, QStringLiteral("_skin.btn.thumbnail")},
                                                         {0, QStringLiteral("_skin.btn.list")}};
        for (const auto& [pageIndex, skin] : expected) {
            click(widget<QPushButton>("btn_tab_change"));
            QCOMPARE(widget<QStackedWidget>("tab_image")->currentIndex(), pageIndex);
            QCOMPARE(widget<QPushButton>("btn_tab_change")->property("skin").toString(), skin);
        }
    }

    void customOutputStartsAtTheDefaultFolderEachTime()
    {
        // The default is the home folder here because no Pictures folder exists at this point.
        const QString home = QDir::homePath();
        click(widget<QRadioButton>("custom_folder"));
        QVERIFY(m_window->isCustomFolder());
        QCOMPARE(m_window->outputFolder(), home);
        QCOMPARE(widget<QLineEdit>("edit_outpath")->text(), home);
        QVERIFY(widget<QLineEdit>("edit_outpath")->isEnabled());
        QVERIFY(widget<QPushButton>("btn_selectFolder")->isEnabled());
        QVERIFY(widget<QPushButton>("win_selectFolder")->isEnabled());
        QCOMPARE(widget<QPushButton>("win_selectFolder")->property("cls").toString(),
                 QStringLiteral("cls_custom_folder_on"));

        // One scripted answer for the one chooser opened below. The folder need not exist, as only
        // its path is shown and kept.
        m_prompts->folderAnswers = {QStringLiteral("/srv/picked")};
        click(widget<QPushButton>("btn_selectFolder"));
        QCOMPARE(m_prompts->folderTitles, QStringList{QStringLiteral("请选择输出目录")});
        QCOMPARE(m_window->outputFolder(), QStringLiteral("/srv/picked"));
        QCOMPARE(widget<QLineEdit>("edit_outpath")->text(), QStringLiteral("/srv/picked"));

        click(widget<QRadioButton>("original_folder"));
        QVERIFY(!m_window->isCustomFolder());
        QVERIFY(!widget<QLineEdit>("edit_outpath")->isEnabled());
        QVERIFY(!widget<QPushButton>("btn_selectFolder")->isEnabled());
        QVERIFY(!widget<QPushButton>("win_selectFolder")->isEnabled());
        QCOMPARE(widget<QPushButton>("win_selectFolder")->property("cls").toString(),
                 QStringLiteral("cls_custom_folder_off"));

        // Switching custom output on again forgets the folder picked before.
        click(widget<QRadioButton>("custom_folder"));
        QCOMPARE(m_window->outputFolder(), home);
        QCOMPARE(widget<QLineEdit>("edit_outpath")->text(), home);
    }

    // Picks a folder, opens the chooser again and cancels. An empty path is how the scripted
    // chooser reports a cancel, and it must not replace the folder in use.
    void chooserCancelKeepsTheFolderChosenBefore()
    {
        click(widget<QRadioButton>("custom_folder"));
        m_prompts->folderAnswers = {QStringLiteral("/srv/first")};
        click(widget<QPushButton>("btn_selectFolder"));
        QCOMPARE(m_window->outputFolder(), QStringLiteral("/srv/first"));

        m_prompts->folderAnswers = {QString()};
        click(widget<QPushButton>("btn_selectFolder"));
        QCOMPARE(m_prompts->folderTitles.size(), 2);
        // The chooser opens where the output goes now, and a cancel keeps it there.
        QCOMPARE(m_prompts->startFolders,
                 (QStringList{QDir::homePath(), QStringLiteral("/srv/first")}));
        QCOMPARE(m_window->outputFolder(), QStringLiteral("/srv/first"));
        QCOMPARE(widget<QLineEdit>("edit_outpath")->text(), QStringLiteral("/srv/first"));
        QVERIFY(widget<QRadioButton>("custom_folder")->isChecked());
    }

    void defaultFolderIsThePicturesFolderWhenItExists()
    {
        const QString pictures = QDir::homePath() + "/Pictures";
        // Made before custom output is switched on, because the default is worked out at that
        // moment.
        QVERIFY(QDir().mkpath(pictures));
        // Makes sure that the system's idea of the pictures folder is the one just made; otherwise
        // the last check would compare against the wrong folder.
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), pictures);
        click(widget<QRadioButton>("custom_folder"));
        QCOMPARE(m_window->outputFolder(), pictures);
    }

    // The field is enabled with custom output but read-only, so its text can be selected and not
    // changed. Everything is selected before typing: in an editable field the typed path would
    // replace the whole text, and the check would notice.
    void outputPathCannotBeTyped()
    {
        click(widget<QRadioButton>("custom_folder"));
        QVERIFY(widget<QLineEdit>("edit_outpath")->isReadOnly());
        widget<QLineEdit>("edit_outpath")->setFocus();
        widget<QLineEdit>("edit_outpath")->selectAll();
        QTest::keyClicks(widget<QLineEdit>("edit_outpath"), QStringLiteral("/typed/elsewhere"));
        QCOMPARE(widget<QLineEdit>("edit_outpath")->text(), QDir::homePath());
        QCOMPARE(m_window->outputFolder(), QDir::homePath());
    }

    void sliderShowsTheLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("lowest") << 0;
        QTest::newRow("middle") << 57;
        QTest::newRow("highest") << 100;
    }

    // Sets the slider directly and expects the label and the collection to follow at once, without
    // waiting. The rows take both ends of the range, 0 and 100, and a value between them.
    void sliderShowsTheLevel()
    {
        QFETCH(int, level);
        widget<QSlider>("sb_quarlity")->setValue(level);
        QCOMPARE(widget<QLabel>("text_quarlity")->text(), QString::number(level));
        // The collection owns the level; the next run and every estimate use it.
        QCOMPARE(m_window->collection().level(), level);
    }

    // The progress display follows what the collection tells of its run, up to its end.
    void progressFollowsTheRunUpToItsEnd()
    {
        // The test sends the collection's events itself, so the display is checked without any
        // file being compressed.
        CollectionEvents& events = m_window->collection().events();
        emit events.runStarted(5);
        QVERIFY(m_window->loadingDlg()->isVisible());
        QVERIFY(overlay()->isVisible());
        auto* counter = m_window->loadingDlg()->findChild<QLabel*>("text_loading");
        auto* bar = m_window->loadingDlg()->findChild<QProgressBar*>("loading_progress");
        QCOMPARE(counter->text(), QStringLiteral("0/5"));
        // The counter and the bar move together: at done = 3 the label reads "3/5" and the bar
        // stands at 3.
        for (int done = 1; done <= 5; ++done) {
            emit events.runProgress(done, 5);
            QCOMPARE(counter->text(), QStringLiteral("%1/5").arg(done));
            QCOMPARE(bar->value(), done);
        }
        RunAccount account;
        // All 5 pictures count as written, so the run ends with nothing to report and no prompt
        // may appear.
        account.total = 5;
        account.written = 5;
        emit events.runEnded(account);
        QVERIFY(m_window->loadingDlg()->isHidden());
        QVERIFY(overlay()->isHidden());
        QVERIFY(m_prompts->tips.empty());
    }

    // Progress that arrives while the window is minimised still updates the counter, here to
    // "2/3", but must not bring the display up. HideLoading then restores the window with both the
    // display and the overlay hidden.
    void progressWhileMinimisedStaysHidden()
    {
        m_window->showMinimized();
        QTRY_VERIFY(m_window->isMinimized());
        emit m_window->collection().events().runProgress(2, 3);
        QCOMPARE(m_window->loadingDlg()->findChild<QLabel*>("text_loading")->text(),
                 QStringLiteral("2/3"));
        QVERIFY(m_window->loadingDlg()->isHidden());

        m_window->HideLoading();
        QTRY_VERIFY(!m_window->isMinimized());
        QVERIFY(m_window->isVisible());
        QVERIFY(m_window->loadingDlg()->isHidden());
        QVERIFY(overlay()->isHidden());
    }

    // Checks the overlay's geometry when it appears and again after a resize, and checks the
    // stacking order through childAt. At a point over the close button the topmost widget is the
    // progress display itself, so the title bar can't be clicked either.
    void overlayCoversTheWholeWindow()
    {
        m_window->ShowLoading(-2, -2);
        QVERIFY(overlay()->isVisible());
        QCOMPARE(overlay()->geometry(), m_window->rect());
        QVERIFY(overlay()->geometry().contains(widget<QWidget>("caption")->geometry()));
        // The overlay is above every control, the progress display above the overlay.
        QCOMPARE(m_window->childAt(
                     widget<QPushButton>("btn_close")->mapTo(m_window.get(), QPoint(5, 5))),
                 m_window->loadingDlg());

        // The overlay has to follow the window while it is up; its size from the moment of showing
        // would leave a strip uncovered.
        m_window->resize(1200, 800);
        QTRY_COMPARE(overlay()->geometry(), m_window->rect());

        m_window->HideLoading();
        QVERIFY(overlay()->isHidden());
        QVERIFY(m_window->loadingDlg()->isHidden());
    }

    void progressTextsSitOnAnOpaquePanel()
    {
        // Run progress over two different pages: whatever lies below, the counter, the bar, the
        // description and the stop button read the same, on a panel of their own.
        m_window->ShowLoading(6, 24);
        LoadingDlg* loading = m_window->loadingDlg();
        // Starts empty, so the first union gives just the first control's rectangle. Each control
        // is mapped to window coordinates before it is added, since their own positions are
        // relative to their parents.
        QRect texts;
        for (const char* name :
             {"text_loading", "loading_progress", "text_describe", "btn_close"}) {
            auto* control = loading->findChild<QWidget*>(name);
            QVERIFY2(control && control->isVisible(), name);
            texts |= QRect(control->mapTo(m_window.get(), QPoint(0, 0)), control->size());
        }
        const QRect around = texts.adjusted(-4, -4, 4, 4);
        // A strip as high as the panel area and 80 pixels wide, beginning 80 pixels past its right
        // edge: if that edge is at 600, the strip covers 680 to 759. The gap keeps the panel out
        // of it.
        const QRect outside(around.right() + 80, around.top(), 80, around.height());
        // The first index is the page, the second the place: 0 for the panel, 1 for the strip
        // outside it.
        QImage shots[2][2];
        for (int page : {0, 1}) {
            widget<QStackedWidget>("tab_main")->setCurrentIndex(page);
            shots[page][0] = m_window->grab(around).toImage();
            shots[page][1] = m_window->grab(outside).toImage();
        }
        // The dimmed window itself differs between the pages, so the comparison means something.
        QVERIFY(shots[0][1] != shots[1][1]);
        QVERIFY(shots[0][0] == shots[1][0]);
        m_window->HideLoading();
    }

    // A cancelled chooser leaves the first page up and no folder noted. A picked folder is noted
    // and switches to page 1, even though it holds no picture.
    void addFolderChooser()
    {
        m_prompts->folderAnswers = {QString()};
        click(widget<QPushButton>("btn_addFolder"));
        QCOMPARE(m_prompts->folderTitles, QStringList{QStringLiteral("请选择要添加的文件夹")});
        QCOMPARE(widget<QStackedWidget>("tab_main")->currentIndex(), 0);
        QVERIFY(m_window->addedFolder().isEmpty());

        const QString picked = QDir::homePath() + "/picked";
        QVERIFY(QDir().mkpath(picked));
        m_prompts->folderAnswers = {picked};
        click(widget<QPushButton>("btn_addFolder"));
        QCOMPARE(m_window->addedFolder(), picked);
        QCOMPARE(widget<QStackedWidget>("tab_main")->currentIndex(), 1);
        QDir(picked).removeRecursively();
    }

    // Both choosers log where they were opened, in one common list. The first opens in Pictures,
    // the second in the folder of the files just added. Neither a.jpg nor b.jpg is ever written:
    // only the folder part of their paths matters here.
    void addChoosersOpenInPicturesThenWhereTheUserLastAddedFrom()
    {
        const QString pictures = QDir::homePath() + "/Pictures";
        const QString elsewhere = QDir::homePath() + "/elsewhere";
        QVERIFY(QDir().mkpath(pictures));
        QVERIFY(QDir().mkpath(elsewhere));
        m_prompts->fileAnswers = {{elsewhere + "/a.jpg", elsewhere + "/b.jpg"}};
        click(widget<QPushButton>("btn_addFile"));
        click(widget<QPushButton>("btn_addFolder"));
        QCOMPARE(m_prompts->startFolders, (QStringList{pictures, elsewhere}));
        QDir(elsewhere).removeRecursively();
    }

    void closingWithNothingPendingEndsTheWindow()
    {
        click(widget<QPushButton>("btn_close"));
        QTRY_VERIFY(!m_window->isVisible());
        QVERIFY(!overlay()->isVisible());
    }

    void menusListTheirItemsInOrder()
    {
        // Collects the texts in menu order, so one comparison covers the wording, the order and
        // the number of items.
        const auto texts = [](QMenu* menu) {
            QStringList list;
            for (QAction* action : menu->actions()) {
                list << action->text();
            }
            return list;
        };
        QCOMPARE(texts(m_window->menus()->mainMenu()),
                 (QStringList{"意见反馈", "检查更新", "使用教程", "设置"}));
        QCOMPARE(texts(m_window->menus()->serviceMenu()), (QStringList{"QQ客服", "微信客服"}));

        click(widget<QPushButton>("btn_menu"));
        QTRY_VERIFY(m_window->menus()->mainMenu()->isVisible());
        // Hidden again before the next click, as an open popup menu would take that click for
        // itself.
        m_window->menus()->mainMenu()->hide();
        click(widget<QPushButton>("btn_conslution"));
        QTRY_VERIFY(m_window->menus()->serviceMenu()->isVisible());
        m_window->menus()->serviceMenu()->hide();
    }

    /// Answers the next settings dialog: the language stays, the strip box as given, then OK or
    /// Cancel.
    void answerSettings(bool strip, bool accept)
    {
        // Cleared first, so a call with accept false leaves no answer, which the scripted prompts
        // treat as Cancel. The strip value has no effect in that case.
        m_prompts->settingsAnswer.reset();
        if (accept) {
            m_prompts->settingsAnswer = savedLanguageChoice();
            OutputOptions options;
            options.stripMetadata = strip;
            m_prompts->optionsAnswer = options;
        }
    }

    void settingsAreStoredAndGoToTheEstimates()
    {
        // The program makes its per-user config file at start; here in the test's own profile.
        InitSettings();
        // The checks below read this file directly. Their fallback of -1 is neither 0 nor 1, so a
        // key that was never written can't pass for a stored choice.
        const std::string config = AppInfo().userConfigPath;
        answerSettings(true, true);
        triggerMenuItem(m_window->menus()->mainMenu(), QStringLiteral("设置"));
        QCOMPARE(ReadIniInt("Output", "stripMetadata", -1, config), 1);
        // The answer sets only the strip option; the file date option keeps its default and is
        // stored as 0 along with it.
        QCOMPARE(ReadIniInt("Output", "keepFileDate", -1, config), 0);
        QVERIFY(m_window->collection().outputOptions().stripMetadata);

        // Cancelled, the choice stays as it was.
        answerSettings(false, false);
        triggerMenuItem(m_window->menus()->mainMenu(), QStringLiteral("设置"));
        QCOMPARE(ReadIniInt("Output", "stripMetadata", -1, config), 1);
        QVERIFY(m_window->collection().outputOptions().stripMetadata);

        // A new window starts with the stored choice.
        m_window.reset();
        init();
        QVERIFY(m_window->collection().outputOptions().stripMetadata);
        // Accepting with the box off must overwrite the stored 1, not merely leave it out.
        answerSettings(false, true);
        triggerMenuItem(m_window->menus()->mainMenu(), QStringLiteral("设置"));
        QCOMPARE(ReadIniInt("Output", "stripMetadata", -1, config), 0);
        QVERIFY(!m_window->collection().outputOptions().stripMetadata);
    }

    // The enums travel as int, so they need no metatype, and the test casts them back. Between
    // them the rows use all five resize modes listed here, each with a different output format,
    // and switch the two folder and compressed flags independently.
    void fitOptionsAreStoredAndComeBack_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("keepFolders");
        QTest::addColumn<bool>("includeCompressed");
        QTest::newRow("as it is") << int(ResizeMode::Keep) << 0 << int(OutputFormat::Auto) << false
                                  << false;
        QTest::newRow("long edge, webp")
            << int(ResizeMode::LongEdge) << 1920 << int(OutputFormat::Webp) << true << false;
        QTest::newRow("width, kept format")
            << int(ResizeMode::MaxWidth) << 800 << int(OutputFormat::Keep) << false << true;
        QTest::newRow("height, jpeg")
            << int(ResizeMode::MaxHeight) << 1080 << int(OutputFormat::Jpeg) << true << true;
        QTest::newRow("percent, avif")
            << int(ResizeMode::Percent) << 50 << int(OutputFormat::Avif) << false << false;
    }

    // The size, format, folder and already-compressed choices made in the settings dialog reach
    // the collection and come back in a new window.
    void fitOptionsAreStoredAndComeBack()
    {
        QFETCH(int, mode);
        QFETCH(int, value);
        QFETCH(int, format);
        QFETCH(bool, keepFolders);
        QFETCH(bool, includeCompressed);
        InitSettings();
        OutputOptions chosen;
        chosen.resize = {static_cast<ResizeMode>(mode), value};
        chosen.format = static_cast<OutputFormat>(format);
        chosen.keepFolders = keepFolders;
        chosen.includeCompressed = includeCompressed;
        // The saved language is given back as the answer, since without one the dialog counts as
        // cancelled and the options would be ignored.
        m_prompts->settingsAnswer = savedLanguageChoice();
        m_prompts->optionsAnswer = chosen;
        triggerMenuItem(m_window->menus()->mainMenu(), QStringLiteral("设置"));
        // Compares the whole options object, so a field that this test doesn't set must come
        // through unchanged too.
        QCOMPARE(m_window->collection().outputOptions(), chosen);

        m_window.reset();
        init();
        QCOMPARE(m_window->collection().outputOptions(), chosen);
    }

    // Takes one chat item from each menu with the account cleared by init. Each must show one
    // notice and open no link, which gives two prompts in all.
    void withoutASupportAccountTheChatMenusSaySo()
    {
        for (const QString& item : {QStringLiteral("意见反馈"), QStringLiteral("QQ客服")}) {
            QMenu* menu = item == QStringLiteral("QQ客服") ? m_window->menus()->serviceMenu()
                                                           : m_window->menus()->mainMenu();
            triggerMenuItem(menu, item);
        }
        QVERIFY(m_prompts->urls.isEmpty());
        QCOMPARE(m_prompts->tips.size(), size_t(2));
        for (const TipTexts& shown : m_prompts->tips) {
            QCOMPARE(shown.title, QStringLiteral("提示"));
            QCOMPARE(shown.message, QStringLiteral("暂未配置客服账号，无法打开客服会话！"));
        }
    }

    // Choosing the item writes the page to disk and passes its local address on for opening. The
    // test then reads the page back, so it checks the file a browser would show.
    void tutorialOpensTheBuiltInGuide()
    {
        triggerMenuItem(m_window->menus()->mainMenu(), QStringLiteral("使用教程"));
        QCOMPARE(m_prompts->urls.size(), qsizetype(1));
        const QString page = m_prompts->urls.front().toLocalFile();
        // "guide" is appended without a separator, so the user data folder has to end in one.
        QCOMPARE(QFileInfo(page).absolutePath(),
                 QString::fromStdString(GetUserDataFolder()) + "guide");
        QFile file(page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY(html.contains(QStringLiteral("使用教程")));
        // Every picture the page shows was written beside it.
        const QRegularExpression source(QStringLiteral("<img src=\"([^\"]+)\""));
        int pictures = 0;
        for (const QRegularExpressionMatch& match : source.globalMatch(html)) {
            // An image that can't be loaded is null and has width 0, so this covers both a missing
            // and an unreadable picture.
            QVERIFY2(QImage(QFileInfo(page).dir().filePath(match.captured(1))).width() > 0,
                     qPrintable(match.captured(1)));
            ++pictures;
        }
        // Without a lower limit a page with no pictures at all would pass, because the loop above
        // would never run.
        QVERIFY(pictures >= 3);
        QVERIFY(m_prompts->tips.empty());
    }

    // Runs the chat items through the menus and then two command numbers directly. Four commands
    // are given but only three links are expected, so not each of them opens the chat. The WeChat
    // item opens the customer service dialog instead of a link.
    void menuLinks()
    {
        AppInfo().supportAccount = "800123456";
        triggerMenuItem(m_window->menus()->mainMenu(), QStringLiteral("意见反馈"));
        triggerMenuItem(m_window->menus()->serviceMenu(), QStringLiteral("QQ客服"));
        m_window->menus()->onCommand(2);
        m_window->menus()->onCommand(7);
        const QUrl chat(QStringLiteral("tencent://message/?uin=800123456"));
        QCOMPARE(m_prompts->urls, (QList<QUrl>{chat, chat, chat}));

        triggerMenuItem(m_window->menus()->serviceMenu(), QStringLiteral("微信客服"));
        QCOMPARE(m_prompts->customerServiceRuns, 1);
        QVERIFY(m_prompts->tips.empty());
    }

    // The account holds the characters that separate the parts of a URL. Pasted in raw, "&uin=2"
    // would become a second uin value and "#z" a fragment. Encoded, the link has an empty fragment
    // and a single uin value, which decodes to the account exactly as it was entered.
    void supportAccountCannotReshapeTheChatLink()
    {
        AppInfo().supportAccount = "1&uin=2/../x?y#z";
        triggerMenuItem(m_window->menus()->serviceMenu(), QStringLiteral("QQ客服"));
        QCOMPARE(m_prompts->urls.size(), qsizetype(1));
        const QUrl url = m_prompts->urls.front();
        QCOMPARE(url.scheme(), QStringLiteral("tencent"));
        QCOMPARE(url.path(), QStringLiteral("/"));
        QCOMPARE(url.fragment(), QString());
        QCOMPARE(QUrlQuery(url).allQueryItemValues(QStringLiteral("uin"), QUrl::FullyDecoded),
                 QStringList{QStringLiteral("1&uin=2/../x?y#z")});
    }

    // init has set the update flag to 0, and the installation file names a service, so the answer
    // is the notice that the version is current. The service object must stay alive while the menu
    // item runs.
    void checkUpdateWithoutANewerVersion()
    {
        const ServiceConfigured service;
        triggerMenuItem(m_window->menus()->mainMenu(), QStringLiteral("检查更新"));
        QCOMPARE(m_prompts->tips.size(), size_t(1));
        const TipTexts& shown = m_prompts->tips.front();
        QCOMPARE(shown.title, QStringLiteral("提示"));
        QCOMPARE(shown.message, QStringLiteral("当前已是最新版!"));
        QCOMPARE(shown.note1, QString());
        QCOMPARE(shown.okText, QStringLiteral("确定"));
        // A notice: nothing to cancel.
        QCOMPARE(shown.cancelText, QString());
        QVERIFY(m_window->isVisible());
    }

    void checkUpdateOffersTheNewerVersion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<UpdaterBeside>("updater");
        QTest::addColumn<bool>("updaterStarts");
        QTest::addColumn<bool>("windowStays");
        QTest::newRow("download") << int(TipOk) << UpdaterBeside::Recorder << true << false;
        QTest::newRow("cancel") << int(TipCancel) << UpdaterBeside::Recorder << false << true;
        QTest::newRow("close") << int(TipClosed) << UpdaterBeside::Recorder << false << true;
        // Nothing would replace the window: it stays, and a notice says why.
        QTest::newRow("download, no updater")
            << int(TipOk) << UpdaterBeside::Missing << false << true;
        QTest::newRow("download, updater not executable")
            << int(TipOk) << UpdaterBeside::NotExecutable << false << true;
    }

    // Triggers the update check with a newer version flagged and a scripted answer to the offer.
    // It then follows three results: how many prompts appeared, whether the window is still open
    // and whether the updater really ran.
    void checkUpdateOffersTheNewerVersion()
    {
        QFETCH(int, answer);
        QFETCH(UpdaterBeside, updater);
        QFETCH(bool, updaterStarts);
        QFETCH(bool, windowStays);
        // All rows share one record file, so the record of an earlier row would look like a start
        // in this one.
        QFile::remove(updaterRecord());
        QVERIFY(placeUpdater(updater));
        // Overrides the 0 that init sets before every row.
        AppInfo().updateAvailable = 1;
        const ServiceConfigured service;
        m_prompts->tipAnswers = {answer};
        triggerMenuItem(m_window->menus()->mainMenu(), QStringLiteral("检查更新"));
        // Only an accepted offer whose updater can't start gives a second prompt: "download, no
        // updater" ends with 2, while "cancel" ends with 1 although its updater doesn't start
        // either.
        const bool failureNotice = answer == TipOk && !updaterStarts;
        QCOMPARE(m_prompts->tips.size(), size_t(failureNotice ? 2 : 1));
        const TipTexts& shown = m_prompts->tips.front();
        QCOMPARE(shown.title, QStringLiteral("更新"));
        QCOMPARE(shown.message, QStringLiteral("发现新版本，是否立即升级到最新版本?"));
        QCOMPARE(shown.note1, QStringLiteral("1、修复预览偶尔导致程序崩溃的问题；"));
        QCOMPARE(shown.note2, QStringLiteral("2、优化程序,提升程序的运行效率；"));
        QCOMPARE(shown.note3, QStringLiteral("3、修复其他累积的bug。"));
        QCOMPARE(shown.okText, QStringLiteral("下载更新"));
        QCOMPARE(shown.cancelText, QStringLiteral("取消"));
        // Closing may take a few turns of the event loop, so the expected state is waited for.
        // Where the window is to stay, this passes on its first look.
        QTRY_COMPARE(m_window->isVisible(), windowStays);
        if (failureNotice) {
            QCOMPARE(m_prompts->tips.back().title, QStringLiteral("提示"));
            QCOMPARE(m_prompts->tips.back().message,
                     QStringLiteral("无法启动升级程序，请稍后重试。"));
        }
        if (updaterStarts) {
            // The record is written by another process, which may take a while to start, hence the
            // long limit. The opposite case below is checked once, without waiting.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(updaterRecord()), 20000);
        } else {
            QVERIFY(!QFile::exists(updaterRecord()));
        }
    }
};

BRV_UI_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
