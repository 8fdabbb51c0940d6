// What the main window keeps across restarts (output folder, size and place), its keys, and the
// notices where it used to fail silently.

#include "scripted_prompts.h"
#include "tests/support/named_widget.h"
#include "ui_test_main.h"

#include "loading_dlg.h"
#include "main_dlg.h"
#include "main_menus.h"
#include "tip_dlg.h"
#include "wechat_dlg.h"
#include "window_memory.h"

#include "collection/picture_collection.h"
#include "core/app_info.h"
#include "core/settings.h"
#include "ui/display_language.h"
#include "ui/picture_list_model.h"

#include <Magick++.h>

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>

// Drives the main window with scripted prompts in place of dialogs that wait for a person, mostly
// to check what closing one window leaves for the next. A test gets a window from openWindow,
// queues answers on its prompts, clicks or presses keys, then reads what the prompts recorded and
// what the widgets show. The stored settings and AppInfo are shared by the whole run, and Qt Test
// runs the slots in the order they are declared, so a value saved by one test is there for later
// ones.
Q_DECLARE_METATYPE(QList<QRect>)

class ComeBackTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so paths added to a window stay valid through a test; the
    // folder is deleted with the object.
    QTemporaryDir m_pictures;

    // The window owns the prompts; the plain pointer lets a test queue answers and read records,
    // and is valid only while the window exists.
    struct Window
    {
        ScriptedPrompts* prompts;
        std::unique_ptr<CMainDlg> window;
    };

    // Builds a window the way a start of the program does, so calling it again after a close
    // stands for a restart. The pointer to the prompts has to be taken before the move hands them
    // over.
    static Window openWindow()
    {
        auto prompts = std::make_unique<ScriptedPrompts>();
        ScriptedPrompts* asked = prompts.get();
        auto window = std::make_unique<CMainDlg>(std::move(prompts));
        window->OnInit();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
        return {asked, std::move(window)};
    }

    // A failed QVERIFY2 returns from this helper alone: the failure is recorded, but the calling
    // test goes on to its next line.
    static void click(QWidget* control)
    {
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }

    // File names depend on the index alone, so a second call overwrites the files of the first.
    // Widths differ, 64, 65, 66 and so on, so no two pictures of one call are the same.
    QStringList writePictures(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QString path = m_pictures.filePath(QStringLiteral("p%1.png").arg(i));
            Magick::Image image(Magick::Geometry(64 + i, 48), Magick::Color("orange"));
            image.write(path.toStdString());
            paths << path;
        }
        return paths;
    }

    static QAbstractItemView* list(CMainDlg& window)
    {
        return namedWidget<QAbstractItemView>(window, "lv_test1");
    }

private slots:
    void initTestCase()
    {
        // Has to come before writePictures makes its first image.
        Magick::InitializeMagick(nullptr);
        InitSettings();
        QVERIFY(m_pictures.isValid());
    }

    void placeOnScreen_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("placed");
        const QRect screen(0, 0, 1920, 1040);
        const QRect second(1920, 0, 1280, 1000);
        QTest::newRow("on the screen stays")
            << QRect(100, 80, 1020, 670) << QList{screen} << QRect(100, 80, 1020, 670);
        QTest::newRow("caption on the second screen stays")
            << QRect(2000, 100, 1020, 670) << QList{screen, second} << QRect(2000, 100, 1020, 670);
        // The window spans x from -900 to 119, so 120 pixels of its caption are still there to
        // drag it back with.
        QTest::newRow("partly off, caption reachable, stays")
            << QRect(-900, 500, 1020, 670) << QList{screen} << QRect(-900, 500, 1020, 670);
        // Centring 1020x670 on 1920x1040 gives x = (1920 - 1020) / 2 = 450 and y = (1040 - 670) /
        // 2 = 185.
        QTest::newRow("screen gone: centred on the first")
            << QRect(2000, 100, 1020, 670) << QList{screen} << QRect(450, 185, 1020, 670);
        // The lower part still shows, as y runs from -500 to 169, but the caption is out of reach;
        // that alone is enough to centre the window.
        QTest::newRow("caption above the screen")
            << QRect(100, -500, 1020, 670) << QList{screen} << QRect(450, 185, 1020, 670);
        // Both sides exceed 1920x1040, so the size is cut to the screen's and the result is the
        // screen's own rectangle.
        QTest::newRow("larger than the screen left shrinks to it")
            << QRect(-5000, -5000, 2500, 1500) << QList{screen} << screen;
    }

    void placeOnScreen()
    {
        QFETCH(QRect, wanted);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, placed);
        // The leading :: is needed because this slot has the same name and would hide the function
        // under test.
        QCOMPARE(::placeOnScreen(wanted, screens), placed);
    }

    // Depends on no place having been stored yet, so it must stay ahead of the tests that close a
    // window they have moved.
    void firstStartIsCentred()
    {
        Window first = openWindow();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(first.window->geometry().center(), available.center());
        first.window->close();
    }

    // The second window is closed but not yet destroyed when the third opens, so the state has to
    // be stored by the close itself. Storing only the maximised geometry would pass the first
    // restart and fail the last check, which wants the earlier normal rectangle back.
    void sizeAndPlaceComeBack()
    {
        {
            Window first = openWindow();
            first.window->setGeometry(40, 30, 960, 640);
            first.window->close();
        }
        Window second = openWindow();
        QCOMPARE(second.window->geometry(), QRect(40, 30, 960, 640));
        second.window->showMaximized();
        second.window->close();
        Window third = openWindow();
        // The window system may apply a change of window state after the call returns, hence the
        // retrying checks here and below.
        QTRY_VERIFY(third.window->isMaximized());
        third.window->showNormal();
        QTRY_COMPARE(third.window->geometry(), QRect(40, 30, 960, 640));
        third.window->close();
    }

    void placeOffEveryScreenComesBackOnScreen()
    {
        {
            Window first = openWindow();
            // At 700x520 the window ends at x = -5300, far from a usual screen, so its caption is
            // unreachable and the next start has to move it.
            first.window->setGeometry(-6000, -4000, 700, 520);
            first.window->close();
        }
        Window second = openWindow();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(
            available.contains(second.window->geometry().center()),
            qPrintable(QStringLiteral("%1,%2").arg(second.window->x()).arg(second.window->y())));
        second.window->close();
    }

    void levelAndGoalValuesComeBack()
    {
        {
            Window first = openWindow();
            auto* slider = namedWidget<QSlider>(*first.window, "sb_quarlity");
            // Pins the level of a first start; it holds because no earlier test moves the slider.
            QCOMPARE(slider->value(), 5);
            slider->setValue(63);
            namedWidget<QComboBox>(*first.window, "cb_goal_mode")->setCurrentIndex(1);
            namedWidget<QSpinBox>(*first.window, "sb_max_size")->setValue(350);
            namedWidget<QDoubleSpinBox>(*first.window, "sb_similarity")->setValue(0.93);
            first.window->close();
        }
        {
            Window second = openWindow();
            QCOMPARE(namedWidget<QSlider>(*second.window, "sb_quarlity")->value(), 63);
            QCOMPARE(namedWidget<QLabel>(*second.window, "text_quarlity")->text(),
                     QStringLiteral("63"));
            // The slider, its label and the collection hold the level separately. A restored
            // slider with an old level in the collection would show 63 and compress with something
            // else.
            QCOMPARE(second.window->collection().level(), 63);
            QCOMPARE(namedWidget<QComboBox>(*second.window, "cb_goal_mode")->currentIndex(), 1);
            QCOMPARE(namedWidget<QSpinBox>(*second.window, "sb_max_size")->value(), 350);
            QCOMPARE(namedWidget<QDoubleSpinBox>(*second.window, "sb_similarity")->value(), 0.93);
            // Back to the level mode, and the level taken with a drag is kept once let go.
            namedWidget<QComboBox>(*second.window, "cb_goal_mode")->setCurrentIndex(0);
            auto* slider = namedWidget<QSlider>(*second.window, "sb_quarlity");
            // With the slider held down, setValue acts like a drag in progress; the release is
            // what must get 20 stored for the third window.
            slider->setSliderDown(true);
            slider->setValue(20);
            slider->setSliderDown(false);
            second.window->close();
        }
        Window third = openWindow();
        QCOMPARE(namedWidget<QSlider>(*third.window, "sb_quarlity")->value(), 20);
        QCOMPARE(third.window->collection().level(), 20);
        third.window->close();
    }

    void customOutputFolderComesBack()
    {
        // A space in the name: the settings store drops whitespace from plain values.
        const QString chosen = m_pictures.filePath(QStringLiteral("out put/结果"));
        {
            Window first = openWindow();
            // The answer is queued before the clicks because the folder prompt is asked during the
            // second one. The radio button goes first: with the original folder chosen, the select
            // button is disabled and click would fail.
            first.prompts->folderAnswers = {chosen};
            click(namedWidget<QRadioButton>(*first.window, "custom_folder"));
            click(namedWidget<QPushButton>(*first.window, "btn_selectFolder"));
            QCOMPARE(first.window->outputFolder(), chosen);
            first.window->close();
        }
        {
            Window second = openWindow();
            // The restored choice must also reach the controls: the radio state, the path box and
            // the enabled select button, all without a click in this window.
            QVERIFY(second.window->isCustomFolder());
            QCOMPARE(second.window->outputFolder(), chosen);
            QCOMPARE(namedWidget<QLineEdit>(*second.window, "edit_outpath")->text(), chosen);
            QVERIFY(namedWidget<QPushButton>(*second.window, "btn_selectFolder")->isEnabled());
            click(namedWidget<QRadioButton>(*second.window, "original_folder"));
            second.window->close();
        }
        Window third = openWindow();
        QVERIFY(!third.window->isCustomFolder());
        QVERIFY(!namedWidget<QPushButton>(*third.window, "btn_selectFolder")->isEnabled());
        third.window->close();
    }

    // An empty selectedRows stands for pressing Ctrl+A. The answers are cast to int because QFETCH
    // needs exactly the type the column was declared with.
    void keysSelectAndRemoveSeveral_data()
    {
        QTest::addColumn<QList<int>>("selectedRows");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("rowsLeft");
        QTest::newRow("Ctrl+A then Delete removes all")
            << QList<int>{} << int(TipOk) << QStringLiteral("是否确定删除选中的3张图片?") << 0;
        QTest::newRow("two selected, Delete removes two")
            << QList<int>{0, 2} << int(TipOk) << QStringLiteral("是否确定删除选中的2张图片?") << 1;
        QTest::newRow("one selected asks about this picture")
            << QList<int>{1} << int(TipOk) << QStringLiteral("是否确定删除这张图片?") << 2;
        QTest::newRow("cancel keeps them")
            << QList<int>{} << int(TipCancel) << QStringLiteral("是否确定删除选中的3张图片?") << 3;
    }

    void keysSelectAndRemoveSeveral()
    {
        QFETCH(QList<int>, selectedRows);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(int, rowsLeft);
        Window w = openWindow();
        w.window->activateWindow();
        // Qt's shortcuts answer in the active window, so keys sent earlier could be lost.
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w.window->addPaths(writePictures(3));
        QAbstractItemView* view = list(*w.window);
        QTRY_COMPARE(view->model()->rowCount(), 3);
        QItemSelectionModel* selection = view->selectionModel();
        // List and thumbnails share one selection model, so a selection made in either view is
        // what Delete acts on.
        QCOMPARE(namedWidget<QAbstractItemView>(*w.window, "tv_thumb")->selectionModel(),
                 selection);
        if (selectedRows.isEmpty()) {
            QTest::keyClick(w.window.get(), Qt::Key_A, Qt::ControlModifier);
            QCOMPARE(selection->selectedRows().size(), 3);
        } else {
            selection->clearSelection();
            for (const int row : selectedRows)
                selection->select(view->model()->index(row, 0), QItemSelectionModel::Select);
        }
        auto* model = static_cast<PictureListModel*>(view->model());
        // Read before the deletion, while the middle picture is still at row 1. Removing rows 0
        // and 2 moves it to row 0, where the last check finds it by its id; a count alone would
        // not show that the right two went.
        const PictureId kept = model->idAt(1);
        // Must be queued before the key press, since the question is asked and answered while the
        // key is handled.
        w.prompts->tipAnswers = {answer};
        QTest::keyClick(w.window.get(), Qt::Key_Delete);
        QCOMPARE(int(w.prompts->tips.size()), 1);
        QCOMPARE(w.prompts->tips.front().message, question);
        QCOMPARE(view->model()->rowCount(), rowsLeft);
        if (rowsLeft == 1)
            QCOMPARE(model->idAt(0), kept);
    }

    void keysAddFilesAndFolder()
    {
        Window w = openWindow();
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        // One answer is itself a list of paths, so this queues a single file prompt that returns
        // one picture.
        w.prompts->fileAnswers = {writePictures(1)};
        QTest::keyClick(w.window.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(w.prompts->fileFilters.size(), 1);
        QTRY_COMPARE(list(*w.window)->model()->rowCount(), 1);
        QTest::keyClick(w.window.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        // No folder answer is queued, so the check is on which prompt was asked and not on
        // pictures being added.
        QCOMPARE(w.prompts->folderTitles, QStringList{QStringLiteral("请选择要添加的文件夹")});
    }

    void compressWithAnEmptyListSaysSo()
    {
        Window w = openWindow();
        click(namedWidget<QPushButton>(*w.window, "btn_start"));
        QCOMPARE(int(w.prompts->tips.size()), 1);
        QCOMPARE(w.prompts->tips.front().message,
                 QStringLiteral("列表中还没有图片，请先添加要压缩的图片。"));
        // An empty cancel text is what makes a prompt a notice with OK alone; noticeShowsOkAlone
        // checks that on the real dialog.
        QVERIFY(w.prompts->tips.front().cancelText.isEmpty());
        QVERIFY(!w.window->collection().isRunning());
    }

    void noticeShowsOkAlone_data()
    {
        QTest::addColumn<bool>("asks");
        QTest::newRow("notice") << false;
        QTest::newRow("question") << true;
    }

    void noticeShowsOkAlone()
    {
        QFETCH(bool, asks);
        // The same dialog is tried with the texts notice() makes and with default texts, which
        // keep their cancel button.
        TipTexts texts = notice(QStringLiteral("x"));
        if (asks)
            texts = TipTexts{};
        TipDlg dialog(texts);
        dialog.show();
        QVERIFY(namedWidget<QPushButton>(dialog, "btn_dir_ok")->isVisible());
        QCOMPARE(namedWidget<QPushButton>(dialog, "btn_dir_cancel")->isVisible(), asks);
    }

    void checkUpdateWithoutServiceSaysSo()
    {
        Window w = openWindow();
        AppInfo().updateAvailable = 0;
        w.window->menus()->onCommand(4);
        QCOMPARE(int(w.prompts->tips.size()), 1);
        QCOMPARE(w.prompts->tips.front().message, QStringLiteral("未配置更新服务，无法检查更新。"));
        // The second note names the configuration file, so the person learns where an update
        // service would be set.
        QCOMPARE(w.prompts->tips.front().note2,
                 QString::fromStdString(AppInfo().installConfigPath));
    }

    void closeDuringRunSaysItStopsThenCloses()
    {
        Window w = openWindow();
        w.window->addPaths(writePictures(6));
        QTRY_COMPARE(list(*w.window)->model()->rowCount(), 6);
        click(namedWidget<QPushButton>(*w.window, "btn_start"));
        // If the run had already ended here, the close below would be an ordinary one and the test
        // would prove nothing.
        QVERIFY(w.window->collection().isRunning());
        w.window->close();
        // The first close is held back: the window stays up with the progress text changed, and
        // goes by itself once the run has finished writing.
        QVERIFY(w.window->isVisible());
        const QString said = namedWidget<QLabel>(*w.window->loadingDlg(), "text_describe")->text();
        QVERIFY2(said.contains(QStringLiteral("写完后程序将关闭")), qPrintable(said));
        // Six pictures may take longer than the five seconds QTRY_VERIFY allows by default.
        QTRY_VERIFY_WITH_TIMEOUT(!w.window->isVisible(), 60000);
    }

    void unopenedAddressIsShownWithCopy_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("user guide") << QStringLiteral("guide");
        QTest::newRow("support chat") << QStringLiteral("chat");
        QTest::newRow("output folder") << QStringLiteral("folder");
    }

    void unopenedAddressIsShownWithCopy()
    {
        QFETCH(QString, what);
        Window w = openWindow();
        // Makes the prompts report that the address could not be opened. The notice that follows
        // is answered with its OK button, labelled as copying, so the address must end up on the
        // clipboard in all three cases.
        w.prompts->openSucceeds = false;
        w.prompts->tipAnswers = {TipOk};
        if (what == QLatin1String("guide")) {
            w.window->menus()->onCommand(1);
        } else if (what == QLatin1String("chat")) {
            AppInfo().supportAccount = "12345";
            w.window->menus()->onCommand(5);
            // AppInfo is shared by the tests, so the account is cleared as soon as the command has
            // used it.
            AppInfo().supportAccount.clear();
        } else {
            w.prompts->folderAnswers = {m_pictures.filePath(QStringLiteral("shown"))};
            click(namedWidget<QRadioButton>(*w.window, "custom_folder"));
            click(namedWidget<QPushButton>(*w.window, "btn_selectFolder"));
            click(namedWidget<QPushButton>(*w.window, "win_selectFolder"));
        }
        QCOMPARE(w.prompts->urls.size(), 1);
        const QUrl url = w.prompts->urls.front();
        const QString address = url.isLocalFile() ? url.toLocalFile() : url.toString();
        QCOMPARE(int(w.prompts->tips.size()), 1);
        QCOMPARE(w.prompts->tips.front().note2, address);
        QCOMPARE(w.prompts->tips.front().okText, QStringLiteral("复制地址"));
        QCOMPARE(QGuiApplication::clipboard()->text(), address);
        if (what == QLatin1String("folder"))
            QCOMPARE(address, m_pictures.filePath(QStringLiteral("shown")));
    }

    void wechatDialogSpeaksTheWindowsLanguage_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("title");
        QTest::newRow("Chinese") << true << QStringLiteral("微信客服");
        QTest::newRow("English") << false << QStringLiteral("WeChat support");
    }

    void wechatDialogSpeaksTheWindowsLanguage()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, title);
        // Declared before the dialog, so the language is in place when its texts are made and
        // outlasts it.
        const UiTranslations translations(chinese);
        WechatDlg dialog;
        QCOMPARE(namedWidget<QLabel>(dialog, "text_wechat_title")->text(), title);
        // No contact is configured here: no code to scan, but where to set one.
        const QString steps = namedWidget<QLabel>(dialog, "text_wechat_steps")->text();
        QVERIFY2(steps.contains(QString::fromStdString(AppInfo().installConfigPath)),
                 qPrintable(steps));
        // Both words are looked for in both languages, so a text left in the other language is
        // caught too.
        QVERIFY(!namedWidget<QLabel>(dialog, "text_wechat_scan")->text().contains("扫"));
        QVERIFY(!namedWidget<QLabel>(dialog, "text_wechat_scan")->text().contains("scan"));
    }
};

BRV_UI_TEST_MAIN(ComeBackTest)
#include "come_back_test.moc"
