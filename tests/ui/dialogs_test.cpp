// The prompt, progress and customer-service dialogs, driven as a person would.

#include "scripted_prompts.h"
#include "ui_test_main.h"

#include "loading_dlg.h"
#include "main_dlg.h"
#include "settings_dlg.h"
#include "tip_dlg.h"
#include "wechat_dlg.h"

#include "ui_loading.h"

#include "core/app_info.h"
#include "ui/display_language.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

// Checks the prompt, progress, settings and customer-service dialogs by clicking their real
// buttons and reading their widgets by object name. Dialogs opened with exec() block, so the click
// is put on a zero timer beforehand and runs inside the dialog's own event loop. The progress
// display belongs to the main window, so those tests build a window with scripted prompts, call
// ShowLoading and look at loadingDlg(). Widgets count as visible only when their ancestors are,
// which is why the window is shown and exposed first.
class DialogsTest : public QObject
{
    Q_OBJECT

private:
    // The texts differ from one another, so two that changed places would be noticed, and note2 is
    // left empty to cover a prompt without it.
    static TipTexts sevenTexts()
    {
        TipTexts texts;
        texts.message = QStringLiteral("是否清空所有图片?");
        texts.note1 = QStringLiteral("note one");
        texts.note2 = QString();
        texts.note3 = QStringLiteral("note three");
        texts.okText = QStringLiteral("好");
        texts.cancelText = QStringLiteral("不");
        texts.title = QStringLiteral("提示");
        return texts;
    }

    // Does not return null: a missing name ends the whole run through qFatal. QVERIFY would not do
    // here, as it returns without a value.
    static QWidget* child(QWidget* parent, const char* name)
    {
        auto* found = parent->findChild<QWidget*>(name);
        if (found == nullptr) {
            qFatal("control %s is missing", name);
        }
        return found;
    }

    /// Opens the real TipDlg modally and clicks `button` once it is up.
    static int runTip(QWidget* parent, const char* button, bool pressEscape = false)
    {
        // exec() does not return until the dialog is closed, so the timer is set first. The button
        // name is kept as a plain pointer, which holds because the caller's string outlives this
        // call.
        TipDlg dialog(sevenTexts(), parent);
        QTimer::singleShot(0, &dialog, [&dialog, button, pressEscape] {
            if (pressEscape) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else {
                QTest::mouseClick(dialog.findChild<QAbstractButton*>(button), Qt::LeftButton);
            }
        });
        return dialog.exec();
    }

private slots:
    void tipShowsItsSevenTexts()
    {
        ScriptedPrompts prompts;
        prompts.tip(nullptr, sevenTexts());
        // The size is compared as size_t because QCOMPARE wants both sides of the same type.
        QCOMPARE(prompts.tips.size(), size_t(1));
        const TipTexts& shown = prompts.tips.front();
        const TipTexts wanted = sevenTexts();
        QCOMPARE(shown.title, wanted.title);
        QCOMPARE(shown.message, wanted.message);
        QCOMPARE(shown.note1, wanted.note1);
        QCOMPARE(shown.note2, QString());
        QCOMPARE(shown.note3, wanted.note3);
        QCOMPARE(shown.okText, wanted.okText);
        QCOMPARE(shown.cancelText, wanted.cancelText);
    }

    // Pins the numbers themselves. Escape has to give 2, the same as the cancel button, and not
    // the 0 QDialog gives for a rejected dialog; the caption's close button stays distinct with 8.
    void tipResults_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << QByteArray("btn_dir_ok") << false << 1;
        QTest::newRow("cancel") << QByteArray("btn_dir_cancel") << false << 2;
        QTest::newRow("caption close") << QByteArray("btn_close") << false << 8;
        QTest::newRow("escape") << QByteArray() << true << 2;
    }

    void tipResults()
    {
        QFETCH(QByteArray, button);
        QFETCH(bool, escape);
        QFETCH(int, result);
        QCOMPARE(runTip(nullptr, button.constData(), escape), result);
    }

    // A prompt asked while another is open (from its event loop: a run ending, a later start
    // handing over pictures) waits until that one is answered: two never stand at once.
    void onePromptStandsAtATime()
    {
        // The real prompts are used here, since scripted ones open no dialog that could overlap
        // another.
        DialogPrompts prompts;
        QWidget window;
        window.show();
        qsizetype mostShown = 0;
        QStringList answered;
        QTimer person;
        // Looks at the prompts on show and answers one of them.
        connect(&person, &QTimer::timeout, &window, [&] {
            // An answered prompt may still be a child of the window while hidden, so only visible
            // ones are counted.
            QList<TipDlg*> shown = window.findChildren<TipDlg*>();
            shown.removeIf([](const TipDlg* tip) { return !tip->isVisible(); });
            // Taken on each tick before answering, so two prompts standing together at a tick
            // would raise it to 2 and fail the last check.
            mostShown = std::max(mostShown, shown.size());
            if (shown.isEmpty())
                return;
            answered << shown.front()->findChild<QLabel*>("pro_text")->text();
            QTest::mouseClick(shown.front()->findChild<QAbstractButton*>("btn_dir_ok"),
                              Qt::LeftButton);
        });
        // Ticks every 20 ms from inside whichever prompt's event loop is running, so it can answer
        // the first prompt and then the second.
        person.start(20);
        // Stays -1 if the second prompt is never answered, which no real answer could be mistaken
        // for.
        int second = -1;
        QTimer::singleShot(
            0, &window, [&] { second = prompts.tip(&window, notice(QStringLiteral("second"))); });
        // Blocks in its event loop, where the zero timer above asks the second prompt. That call
        // sits deeper on the stack, so this one cannot return before it has, and second is already
        // set when the checks run.
        const int first = prompts.tip(&window, notice(QStringLiteral("first")));
        QCOMPARE(first, int(TipOk));
        QCOMPARE(second, int(TipOk));
        QCOMPARE(answered, (QStringList{"first", "second"}));
        QCOMPARE(mostShown, 1);
    }

    // A negative current is a code for a state without counting: -1 closing, -2 clearing, others
    // unknown. These show the animation in place of the bar and hide the counter, which still
    // reads 0/0. The unknown state keeps its stop button, unlike the two named ones.
    void progressStates_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("counter");
        QTest::addColumn<bool>("animation");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("counterText");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");

        const QString working = QStringLiteral("请稍候，正在努力处理中...");
        // The layout's range 0..5 at value 4 stays until a state with 0 < total >= current.
        QTest::newRow("3 of 10") << 3 << 10 << working << true << false << true << "3/10" << 10
                                 << 3;
        QTest::newRow("0 of 0") << 0 << 0 << working << true << false << true << "0/0" << 5 << 4;
        // The counter repeats the numbers as given, 5/3, while the bar ignores them because the
        // total is below the current value.
        QTest::newRow("5 of 3") << 5 << 3 << working << true << false << true << "5/3" << 5 << 4;
        // Here total equals current, which the bar accepts: the maximum becomes 5 and the value
        // moves from 4 to 5.
        QTest::newRow("5 of 5") << 5 << 5 << working << true << false << true << "5/5" << 5 << 5;
        QTest::newRow("closing") << -1 << -1 << QStringLiteral("正在关闭程序...") << false << true
                                 << false << "0/0" << 5 << 4;
        QTest::newRow("clearing") << -2 << -2 << QStringLiteral("正在清空列表数据...") << false
                                  << true << false << "0/0" << 5 << 4;
        QTest::newRow("unknown") << -3 << 0 << QStringLiteral("未知操作,请稍等...") << false << true
                                 << true << "0/0" << 5 << 4;
    }

    void progressStates()
    {
        QFETCH(int, current);
        QFETCH(int, total);
        QFETCH(QString, description);
        QFETCH(bool, counter);
        QFETCH(bool, animation);
        QFETCH(bool, stop);
        QFETCH(QString, counterText);
        QFETCH(int, maximum);
        QFETCH(int, value);

        // A new window for each row, so the bar starts from the layout's range and value and not
        // from what the previous row left.
        CMainDlg window(std::make_unique<ScriptedPrompts>());
        window.OnInit();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.ShowLoading(current, total);

        LoadingDlg* loading = window.loadingDlg();
        QVERIFY(loading->isVisible());
        // The backdrop that dims the window has to come up together with the progress display.
        QVERIFY(child(&window, "bkgnd_hm")->isVisible());
        QCOMPARE(qobject_cast<QLabel*>(child(loading, "text_describe"))->text(), description);
        auto* counterLabel = qobject_cast<QLabel*>(child(loading, "text_loading"));
        QCOMPARE(counterLabel->isVisible(), counter);
        QCOMPARE(counterLabel->text(), counterText);
        QCOMPARE(child(loading, "loading_gifplayer")->isVisible(), animation);
        auto* bar = qobject_cast<QProgressBar*>(child(loading, "loading_progress"));
        // Bar and animation exclude each other, so one column of the table decides both.
        QCOMPARE(bar->isVisible(), !animation);
        QCOMPARE(bar->maximum(), maximum);
        QCOMPARE(bar->value(), value);
        QCOMPARE(child(loading, "btn_close")->isVisible(), stop);
    }

    void progressStopButtonAsksTheRunToStop()
    {
        CMainDlg window(std::make_unique<ScriptedPrompts>());
        window.OnInit();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.ShowLoading(1, 4);

        // The spy has to be connected before the click, or the signal would be missed.
        QSignalSpy stopRequests(window.loadingDlg(), &LoadingDlg::stopRequested);
        QWidget* stop = child(window.loadingDlg(), "btn_close");
        QTest::mouseClick(stop, Qt::LeftButton);
        QCOMPARE(stopRequests.size(), 1);
        QVERIFY(window.loadingDlg()->isStopping());
        QCOMPARE(qobject_cast<QLabel*>(child(window.loadingDlg(), "text_describe"))->text(),
                 QStringLiteral("正在结束当前操作..."));
        // With the button gone, the same run cannot be asked to stop a second time.
        QVERIFY(!stop->isVisible());
        // The display stays up until the run ends, and the stop click is no close request.
        QVERIFY(window.loadingDlg()->isVisible());
        // In this dialog btn_close is the stop button, so it must not act like a caption's close
        // button on the main window.
        QVERIFY(window.isVisible());
    }

    // With nothing under way the sentence has no number; otherwise the count is put into it, so
    // that the person knows what the wait is for.
    void stoppingTellsWhatIsWaitedFor_data()
    {
        QTest::addColumn<int>("inProgress");
        QTest::addColumn<QString>("description");
        QTest::newRow("none under way") << 0 << QStringLiteral("正在结束当前操作...");
        QTest::newRow("three under way")
            << 3 << QStringLiteral("正在结束当前操作，等待 3 张图片完成...");
    }

    void stoppingTellsWhatIsWaitedFor()
    {
        QFETCH(int, inProgress);
        QFETCH(QString, description);
        CMainDlg window(std::make_unique<ScriptedPrompts>());
        window.OnInit();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.ShowLoading(1, 4);
        window.loadingDlg()->showStopping(inProgress);
        QCOMPARE(qobject_cast<QLabel*>(child(window.loadingDlg(), "text_describe"))->text(),
                 description);
        QVERIFY(!child(window.loadingDlg(), "btn_close")->isVisible());
        QVERIFY(window.loadingDlg()->isStopping());
        // A new progress state starts without the stop.
        window.ShowLoading(0, 2);
        QVERIFY(!window.loadingDlg()->isStopping());
        QVERIFY(child(window.loadingDlg(), "btn_close")->isVisible());
    }

    void settingsDialogWearsTheNoticesLook_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("Chinese") << true;
        QTest::newRow("English") << false;
    }

    void settingsDialogWearsTheNoticesLook()
    {
        QFETCH(bool, chinese);
        // Has to exist before the dialog is built, so that its texts are in the language under
        // test when the widths are measured.
        const UiTranslations translations(chinese);
        SettingsDlg dialog(OutputOptions{});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Frameless, with the notices' caption, close button and buttons.
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(child(&dialog, "btn_close")->property("skin").toString(),
                 QStringLiteral("_skin.btn.DlgClose"));
        QCOMPARE(child(&dialog, "btn_ok")->property("skin").toString(),
                 QStringLiteral("_skin.btn.strong"));
        QCOMPARE(child(&dialog, "btn_cancel")->property("skin").toString(),
                 QStringLiteral("_skin.btn.normal"));
        QCOMPARE(static_cast<QLabel*>(child(&dialog, "title_name"))->text(),
                 chinese ? QStringLiteral("设置") : QStringLiteral("Settings"));
        // Every text whole in either language: no button, box or choice squeezed.
        for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            // Buttons without a text, such as ones drawn from an image, have nothing that could be
            // cut off.
            if (button->text().isEmpty())
                continue;
            // The size hint is the width the text and style ask for, the real width is what the
            // layout gave. The real one counts only after the dialog is shown, as the layout has
            // run by then.
            const int needed = button->sizeHint().width();
            QVERIFY2(needed <= button->width(), qPrintable(QStringLiteral("%1: %2 in %3")
                                                               .arg(button->text())
                                                               .arg(needed)
                                                               .arg(button->width())));
        }
        // The caption's close button cancels, as Escape does.
        QTest::mouseClick(static_cast<QAbstractButton*>(child(&dialog, "btn_close")),
                          Qt::LeftButton);
        // Rejected is 0, which is also the result of a dialog not yet finished, so the visibility
        // check below is what proves that the click closed it.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    void customerServiceClosesWith8AndUndimsTheWindow()
    {
        CMainDlg window(std::make_unique<ScriptedPrompts>());
        window.OnInit();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Used here just to bring the backdrop up, so there is something for the dialog to take
        // away.
        window.ShowLoading(-1, -1);
        QVERIFY(child(&window, "bkgnd_hm")->isVisible());

        // The window is captured by reference and declared first, so it outlives the dialog that
        // holds the callback.
        WechatDlg dialog(&window, [&window] { window.collapseOverlay(); });
        QTimer::singleShot(0, &dialog, [&dialog] {
            QTest::mouseClick(dialog.findChild<QAbstractButton*>("btn_close"), Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), 8);
        QVERIFY(!child(&window, "bkgnd_hm")->isVisible());
    }

    // A null array means that no file is written at all, as opposed to a file whose wechat entry
    // is empty; both must end in the same message.
    void customerServiceDrawsTheConfiguredContact_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("drawsCode");
        QTest::newRow("contact") << QByteArray("[Links]\nwechat=https://u.wechat.example/g/Ab3dE\n")
                                 << true;
        QTest::newRow("empty") << QByteArray("[Links]\nwechat=\n") << false;
        QTest::newRow("no file") << QByteArray() << false;
    }

    void customerServiceDrawsTheConfiguredContact()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, drawsCode);
        QTemporaryDir folder;
        const QString path = folder.filePath("config.ini");
        if (!config.isNull()) {
            // The inner block closes the file on leaving, so its content is on disk before the
            // dialog reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(config);
        }
        const std::string before = AppInfo().installConfigPath;
        // The path is swapped just while the dialog is constructed, which is when the contact is
        // read. Putting it back before the first check matters because a failing QVERIFY leaves
        // the function at once, and later tests would then see the temporary path.
        AppInfo().installConfigPath = path.toStdString();
        WechatDlg dialog;
        AppInfo().installConfigPath = before;
        dialog.show();

        auto* code = dialog.findChild<QLabel*>("img_wechat_code");
        QVERIFY(code->isVisible());
        if (!drawsCode) {
            // Without a contact the label carries a sentence and no picture, so nobody tries to
            // scan an empty square.
            QVERIFY(code->pixmap().isNull());
            QCOMPARE(code->text(), QStringLiteral("暂未配置微信客服联系方式"));
            return;
        }
        const QImage image = code->pixmap().toImage();
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), image.height());
        QVERIFY(image.width() <= code->width());
        // A QR code: after a light quiet zone of four modules, a dark seven-module finder square
        // ringed by light in three corners; the symbol is 21 + 4k modules wide.
        int firstDark = 0;
        // Walks the diagonal through the quiet zone to the first dark pixel. The bound stops it on
        // an all-light image: firstDark then equals the width, and the module count further down
        // comes out as 4 - 8 = -4 and fails.
        while (firstDark < image.width() && qGray(image.pixel(firstDark, firstDark)) > 128)
            ++firstDark;
        QVERIFY(firstDark > 0 && firstDark % 4 == 0);
        // Four quiet modules lie before the first dark pixel. If that is at 20, a module is 5
        // pixels wide; an image of 165 pixels then has 33 modules, and taking off 4 on either side
        // leaves 25 = 21 + 4.
        const int side = firstDark / 4;
        QCOMPARE(image.width() % side, 0);
        const int modules = image.width() / side - 8;
        QVERIFY(modules >= 21 && (modules - 21) % 4 == 0);
        // Reads the middle of a module, counted from the symbol's own corner, to keep clear of its
        // edges. With 5-pixel modules, module (0, 0) is read at pixel 4 * 5 + 2 = 22.
        const auto dark = [&](int x, int y) {
            return qGray(image.pixel((4 + x) * side + side / 2, (4 + y) * side + side / 2)) < 64;
        };
        // The fourth corner, bottom right, has no finder square. For 25 modules the far squares
        // start at 25 - 7 = 18 and cover 18 to 24.
        for (const QPoint corner : {QPoint(0, 0), QPoint(modules - 7, 0), QPoint(0, modules - 7)}) {
            // Follows all four sides of the square at once: top and bottom rows, then left and
            // right columns.
            for (int i = 0; i < 7; ++i) {
                QVERIFY(dark(corner.x() + i, corner.y()) && dark(corner.x() + i, corner.y() + 6));
                QVERIFY(dark(corner.x(), corner.y() + i) && dark(corner.x() + 6, corner.y() + i));
            }
            // One module in from the corner lies the light ring, three modules in the dark centre;
            // a plain dark block would fail the first of these.
            QVERIFY(!dark(corner.x() + 1, corner.y() + 1));
            QVERIFY(dark(corner.x() + 3, corner.y() + 3));
        }
    }
};

// The class is declared in a .cpp file, so the code moc generates for Q_OBJECT has to be included
// after it, as the next line does.
BRV_UI_TEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
