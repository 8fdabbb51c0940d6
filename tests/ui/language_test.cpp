// The main window in each language: title, every button and label, a prompt and a menu, and the
// English texts fit their controls at the default window size.

#include "scripted_prompts.h"
#include "tests/support/named_widget.h"
#include "ui_test_main.h"

#include "display_language.h"
#include "main_dlg.h"
#include "main_menus.h"
#include "settings_dlg.h"
#include "user_guide.h"

#include "core/settings.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QStackedWidget>

#include <memory>

namespace {

// One Han character anywhere is enough. Latin letters, digits and full-width punctuation don't
// count, so a version number or a bare "！" is not Chinese by this test. The expression is static
// and thus compiled once, although the widget loop calls this for each text.
bool holdsChinese(const QString& text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return han.match(text).hasMatch();
}

} // namespace

// Lets the enum travel in a QVariant, which is how test data columns are stored and fetched.
Q_DECLARE_METATYPE(LanguageChoice)

class LanguageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The per-user config.ini in the test's own profile, where the language choice is kept.
        InitSettings();
    }

    // The entries of the two lists are compared by position, so their order has to match the order
    // in which the test collects the buttons and the prompt's texts.
    void windowSpeaksTheChosenLanguage_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons"); // addFile, addFolder, empty, start, conslution
        QTest::addColumn<QStringList>("prompt");  // message, OK, cancel, title
        QTest::addColumn<QString>("firstMenuItem");
        QTest::addColumn<QString>("guideLanguage");
        QTest::newRow("Chinese") << true << QStringLiteral("Brivel图片压缩软件 v5.6.6")
                                 << QStringList{"添加文件", "添加文件夹", "清除列表", "开始压缩",
                                                "客服咨询"}
                                 << QStringList{"不支持此图片格式！", "确定", "取消", "提示"}
                                 << QStringLiteral("意见反馈") << QStringLiteral("zh-CN");
        QTest::newRow("English") << false << QStringLiteral("Brivel Picture Compressor v5.6.6")
                                 << QStringList{"Add files", "Add folder", "Clear list", "Compress",
                                                "Support"}
                                 << QStringList{"This picture format is not supported.", "OK",
                                                "Cancel", "Notice"}
                                 << QStringLiteral("Feedback") << QStringLiteral("en");
    }

    // Builds the whole window in one language and compares the named texts first, then walks over
    // all its widgets for leftovers of the other language. The named texts catch a wrong wording,
    // the walk catches a control nobody listed.
    void windowSpeaksTheChosenLanguage()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, prompt);
        QFETCH(QString, firstMenuItem);
        QFETCH(QString, guideLanguage);

        // Made before the window, so the texts are already in this language when the window fills
        // its controls, and destroyed after it.
        const UiTranslations translations(chinese);
        auto owned = std::make_unique<ScriptedPrompts>();
        // Taken before the move below empties the pointer; the window owns the prompts from then
        // on.
        ScriptedPrompts& prompts = *owned;
        CMainDlg window(std::move(owned));
        window.OnInit();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(window.windowTitle(), title);
        QCOMPARE(window.findChild<QLabel*>("title_text")->text(), title);
        QList<QAbstractButton*> shown;
        // The same order as the buttons column: index 0 is the add files button, which is clicked
        // further down through shown.front().
        for (const char* name :
             {"btn_addFile", "btn_addFolder", "btn_empty", "btn_start", "btn_conslution"})
            shown.append(namedWidget<QAbstractButton>(window, name));
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(shown[i]->text(), buttons[i]);
        QCOMPARE(window.menus()->mainMenu()->actions().front()->text(), firstMenuItem);

        // The file need not exist. The scripted chooser returns this one path, and its format is
        // refused with the prompt whose texts are compared next.
        prompts.fileAnswers = {{QStringLiteral("/nowhere/notes.txt")}};
        QTest::mouseClick(shown.front(), Qt::LeftButton);
        QTRY_COMPARE(prompts.tips.size(), std::size_t(1));
        const TipTexts& tip = prompts.tips.front();
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE((QStringList{tip.message, tip.okText, tip.cancelText, tip.title}), prompt);

        // The guide is written into a folder of its own, and the language is read from the lang
        // attribute of its html tag.
        QTemporaryDir guideFolder;
        QFile guide(writeUserGuide(guideFolder.path()));
        QVERIFY(guide.open(QIODevice::ReadOnly));
        QVERIFY(
            QString::fromUtf8(guide.readAll()).contains("<html lang=\"" + guideLanguage + "\">"));

        // Nothing the window shows keeps the other language.
        for (const QWidget* widget : window.findChildren<QWidget*>()) {
            // Stays empty for a widget that is neither a label nor a button, and an empty text
            // passes.
            QString text;
            if (const auto* label = qobject_cast<const QLabel*>(widget))
                text = label->text();
            else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
                text = button->text();
            // Only one direction is checked: the English window may hold no Han character, while
            // the Chinese one may well show plain Latin texts or numbers.
            QVERIFY2(chinese || !holdsChinese(text),
                     qPrintable(widget->objectName() + ": " + text));
            // Tooltips too, the window's own buttons' among them.
            const QString tip = widget->toolTip();
            // Stricter than the texts above: a tooltip that exists must hold Han characters in the
            // Chinese window and none in the English one.
            QVERIFY2(tip.isEmpty() || holdsChinese(tip) == chinese,
                     qPrintable(widget->objectName() + " tooltip: " + tip));
        }
    }

    // With the system choice any Chinese locale gives Chinese, zh_TW as well as zh_CN, and the
    // others listed give English, the bare C locale included. The last two rows pit an explicit
    // choice against the opposite locale, and the choice wins.
    void languageFollowsTheSystemUnlessChosen_data()
    {
        QTest::addColumn<LanguageChoice>("choice");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("system zh_CN") << LanguageChoice::System << "zh_CN" << true;
        QTest::newRow("system zh_TW") << LanguageChoice::System << "zh_TW" << true;
        QTest::newRow("system de_DE") << LanguageChoice::System << "de_DE" << false;
        QTest::newRow("system C") << LanguageChoice::System << "C" << false;
        QTest::newRow("English on zh_CN") << LanguageChoice::English << "zh_CN" << false;
        QTest::newRow("Chinese on en_US") << LanguageChoice::Chinese << "en_US" << true;
    }

    void languageFollowsTheSystemUnlessChosen()
    {
        QFETCH(LanguageChoice, choice);
        QFETCH(QString, locale);
        QFETCH(bool, chinese);
        QCOMPARE(speaksChinese(choice, QLocale(locale)), chinese);
    }

    // Goes through the menu first and then through the dialog itself, reading the stored choice
    // after each step. It starts from the system choice, so it needs a profile in which no
    // language has been stored yet.
    void settingsStoreTheLanguageForTheNextStart()
    {
        const UiTranslations translations(false);
        auto owned = std::make_unique<ScriptedPrompts>();
        ScriptedPrompts& prompts = *owned;
        CMainDlg window(std::move(owned));
        window.OnInit();
        QMenu* menu = window.menus()->mainMenu();
        // Settings is the last item, which the triggers below rely on when they take back().
        QCOMPARE(menu->actions().back()->text(), QStringLiteral("Settings"));

        QCOMPARE(savedLanguageChoice(), LanguageChoice::System);
        // A scripted answer stands for OK with that language, an empty one for Cancel. The run
        // counter shows that the dialog was asked for at all.
        prompts.settingsAnswer = LanguageChoice::English;
        menu->actions().back()->trigger();
        QCOMPARE(prompts.settingsRuns, 1);
        QCOMPARE(savedLanguageChoice(), LanguageChoice::English);
        // Cancel keeps what was stored.
        prompts.settingsAnswer.reset();
        menu->actions().back()->trigger();
        QCOMPARE(savedLanguageChoice(), LanguageChoice::English);

        // A dialog made on its own must show the stored choice, without the window passing it in.
        SettingsDlg dialog(OutputOptions{});
        QCOMPARE(dialog.languageChoice(), LanguageChoice::English);
        QCOMPARE(dialog.findChild<QLabel*>("text_language_note")->text(),
                 QStringLiteral("The language changes the next time the program starts."));
        dialog.setLanguageChoice(LanguageChoice::System);
        // Accepting is what stores the choice, and no event loop is needed for it. It also leaves
        // the system choice stored, as the test found it.
        dialog.accept();
        QCOMPARE(savedLanguageChoice(), LanguageChoice::System);
    }

    // Measures the text of every visible label and button in its own font against the width it
    // has. It goes through both pages, since the controls of a page that isn't current are
    // invisible and would be skipped.
    void englishTextsFitAtTheDefaultSize()
    {
        const UiTranslations translations(false);
        CMainDlg window(std::make_unique<ScriptedPrompts>());
        window.OnInit();
        window.resize(1020, 670);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int page = 0; page < 2; ++page) {
            namedWidget<QStackedWidget>(window, "tab_main")->setCurrentIndex(page);
            // Lets the layout of the page just shown settle before its widths are read.
            QCoreApplication::processEvents();
            for (const QWidget* widget : window.findChildren<QWidget*>()) {
                if (!widget->isVisible())
                    continue;
                QString text;
                int room = 0;
                if (const auto* label = qobject_cast<const QLabel*>(widget)) {
                    text = label->text();
                    // The margin lies on both sides, the indent on one: a contents width of 100
                    // with margin 2 and indent 5 leaves 100 - 4 - 5 = 91.
                    room = label->contentsRect().width() - 2 * label->margin() - label->indent();
                } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
                    text = button->text();
                    // A button is measured against its full width, without taking off any padding,
                    // so a text as wide as the button still passes.
                    room = button->width();
                }
                if (text.isEmpty())
                    continue;
                const int needed = widget->fontMetrics().horizontalAdvance(text);
                QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 \"%2\": %3 wide in %4")
                                                        .arg(widget->objectName(), text)
                                                        .arg(needed)
                                                        .arg(room)));
            }
        }
    }
};

BRV_UI_TEST_MAIN(LanguageTest)
#include "language_test.moc"
