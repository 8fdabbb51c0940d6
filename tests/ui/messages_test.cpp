// What the window tells a person about files it could not take or pictures it could not
// compress, in each language: the files by name, the reason in plain words of the window's
// language with the library's own words only in the tooltip, advice where a folder is at fault,
// and every text of a prompt whole inside the real dialog.

#include "scripted_prompts.h"
#include "scripted_window.h"
#include "ui_test_main.h"

#include "batch_failure_texts.h"
#include "collection/picture_collection.h"
#include "core/app_folders.h"
#include "core/settings.h"
#include "display_language.h"
#include "elide_label.h"
#include "engine/image_ops.h"
#include "main_dlg.h"
#include "ui/picture_list_model.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace {

// Drives the real window with scripted prompts and checks the texts it hands them, in Chinese and
// in English. FittingPrompts takes the place of the person: it builds each prompt as the real
// dialog, measures its labels, then lets the script answer, so a test reads the texts from tips
// and the lines that did not fit from cutLines. Some tests run a whole batch over pictures made in
// a temporary folder; others fill a RunAccount by hand and ask runEndTexts or runEndHasNews
// directly. A test sets the language before it opens a window, and the scripted answers before the
// step that asks for them. Batches finish while events are processed, so waits go through the QTRY
// macros, with runTimeout in milliseconds as their limit.
constexpr int runTimeout = 120000;

// One Han character anywhere in the text is enough. The expression is static, so it is compiled
// once and not for each line checked.
bool holdsChinese(const QString& text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return han.match(text).hasMatch();
}

// A failed QVERIFY marks the running test as failed but returns only from this helper, so the
// caller carries on to its next line.
void writeFile(const QString& path, const QByteArray& bytes)
{
    // The destructor closes the file on return, so the bytes are on disk before the caller hands
    // the path to the window.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void makePicture(const QString& path)
{
    // A new QImage holds undefined pixels; the gradient fill below covers the whole rectangle, so
    // none of them reach the file.
    QImage image(96, 64, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 96, 64);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    // No format is given, so Qt takes it from the suffix of the path: the name must end in one it
    // can write, such as .png.
    QVERIFY(image.save(path));
}

/// The lines a text takes at a width when it may break between words, or anywhere in a word
/// longer than a line.
int linesNeeded(const QString& text, const QFont& font, int width)
{
    // Runs of white space, line breaks among them, become single spaces first, so only wrapping at
    // the width adds lines.
    QTextLayout layout(text.simplified(), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    int lines = 0;
    layout.beginLayout();
    // Each line needs its width before the next is created, because the next one starts where this
    // one ended. An invalid line means that the text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    // An empty text still counts as one line.
    return std::max(lines, 1);
}

/// Answers like ScriptedPrompts and notes every prompt line the real dialog does not show whole.
/// With BRV_PROMPT_PICTURES set to a folder, it also keeps a picture of each prompt there, to be
/// read by eye.
class FittingPrompts final : public ScriptedPrompts
{
public:
    // Gathers over all prompts of one test and is never cleared, so a single check at the end of a
    // test covers each prompt shown before it.
    QStringList cutLines;

    // The dialog is shown without being executed, so nothing waits for a click. It serves only for
    // measuring and for the picture; the answer returned is the base class's.
    int tip(QWidget* parent, const TipTexts& texts) override
    {
        TipDlg dialog(texts, parent);
        dialog.show();
        // The layout gives the labels their final size while events are processed; measured
        // earlier, contentsRect would not be the room a person sees.
        QCoreApplication::processEvents();
        for (const auto* label : dialog.findChildren<ElideLabel*>()) {
            const QRect room = label->contentsRect();
            const int lines = linesNeeded(label->text(), label->font(), room.width());
            // Line spacing can be smaller than the font's height when the leading is negative, so
            // the larger of the two is taken.
            const int lineHeight =
                std::max(label->fontMetrics().height(), label->fontMetrics().lineSpacing());
            // A label can fail in two ways: the text needs more lines than the label may show, or
            // the lines allowed are taller than its room. Two lines of 18 pixels need 36, so a
            // label 30 high is noted even if it may show two lines.
            if (lines > label->maximumLines() || lines * lineHeight > room.height())
                cutLines << QStringLiteral("%1 (%2 lines in %3 by %4): %5")
                                .arg(label->objectName())
                                .arg(lines)
                                .arg(room.width())
                                .arg(room.height())
                                .arg(label->text());
        }
        const QString pictures = qEnvironmentVariable("BRV_PROMPT_PICTURES");
        if (!pictures.isEmpty()) {
            // The file name joins test function, language and a running number, since the function
            // name is the same for all rows of a table.
            dialog.grab().save(
                QDir(pictures).filePath(QStringLiteral("%1-%2-%3.png")
                                            .arg(QString::fromLatin1(QTest::currentTestFunction()),
                                                 UiTranslations::current())
                                            .arg(++m_taken)));
        }
        dialog.close();
        return ScriptedPrompts::tip(parent, texts);
    }

private:
    // Rises only when a picture is kept, and starts again with each new FittingPrompts; it keeps
    // the prompts of one test apart.
    int m_taken = 0;
};

} // namespace

// Qt Test runs each private slot as a test, and one with a twin ending in _data once for each row
// of that twin's table. QFETCH finds a column by the name of its variable, so the two names must
// change together. The helpers in the plain private section are not slots and so are not run as
// tests.
class MessagesTest : public QObject
{
    Q_OBJECT

private:
    // Looks the view up by its object name, so renaming the widget breaks each test that reads
    // rows.
    QListView* list(CMainDlg& window) { return window.findChild<QListView*>("lv_test1"); }

    // The table shared by the tests that differ only by language; each of them fetches the column
    // as chinese.
    static void languages()
    {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("Chinese") << true;
        QTest::newRow("English") << false;
    }

private slots:
    // Qt Test calls this once before the first test, so settings, folders and image library are
    // ready for every window opened later.
    void initTestCase()
    {
        InitSettings();
        EnsureAppFolders();
        initImageLibrary();
    }

    void chosenFilesThatAreNoPicturesAreNamed_data() { languages(); }
    void chosenFilesThatAreNoPicturesAreNamed()
    {
        QFETCH(bool, chinese);
        // Stands before the window, so the language is in force while the window is built and, as
        // locals go in reverse order, until the window is gone.
        const UiTranslations translations(chinese);
        QTemporaryDir folder;
        makePicture(folder.filePath("photo.png"));
        // One real picture goes in with the five other files, so the prompt must count only what
        // was refused.
        QStringList chosen{folder.filePath("photo.png")};
        for (const char* name :
             {"Quarterly report for the board.docx", "notes.txt", "b.pdf", "c.odt", "d.zip"}) {
            writeFile(folder.filePath(name), "no picture");
            chosen << folder.filePath(name);
        }
        FittingPrompts* prompts = nullptr;
        // Sets prompts, which starts as null; the test uses the pointer only while the window
        // lives and never deletes it.
        const auto window = openScriptedWindow(prompts);
        prompts->fileAnswers = {chosen};
        window->addFiles();
        // The check comes before front(), which is undefined on an empty container; a failed
        // QCOMPARE leaves the test here.
        QCOMPARE(prompts->tips.size(), std::size_t(1));
        const TipTexts& shown = prompts->tips.front();
        QVERIFY2(shown.message.contains('5'), qPrintable(shown.message));
        for (const char* name : {"Quarterly report for the board.docx", "notes.txt", "b.pdf"})
            QVERIFY2(shown.note1.contains(name), qPrintable(shown.note1));
        // Five files were refused and three are named in the first note, which leaves 5 - 3 = 2 to
        // be counted here.
        QCOMPARE(shown.note2, chinese ? QStringLiteral("另有2个") : QStringLiteral("and 2 more"));
        QVERIFY2(prompts->cutLines.isEmpty(), qPrintable(prompts->cutLines.join('\n')));
    }

    void aFolderNoticeCountsFilesAndNamesThem_data() { languages(); }
    void aFolderNoticeCountsFilesAndNamesThem()
    {
        QFETCH(bool, chinese);
        const UiTranslations translations(chinese);
        QTemporaryDir folder;
        makePicture(folder.filePath("photo.png"));
        writeFile(folder.filePath("readme.txt"), "no picture");
        FittingPrompts* prompts = nullptr;
        const auto window = openScriptedWindow(prompts);
        // The folder counts as added even though one of its two files is refused.
        QVERIFY(window->addFolder(folder.path()));
        QCOMPARE(prompts->tips.size(), std::size_t(1));
        const TipTexts& shown = prompts->tips.front();
        QVERIFY2(shown.message.contains(folder.path()), qPrintable(shown.message));
        // A text file is a file, never a picture.
        QVERIFY2(!shown.note1.contains(QStringLiteral("张图片")), qPrintable(shown.note1));
        QVERIFY2(
            shown.note1.contains(chinese ? QStringLiteral("1个文件") : QStringLiteral("1 file")),
            qPrintable(shown.note1));
        QCOMPARE(shown.note2, QStringLiteral("readme.txt"));
        QVERIFY(shown.note3.isEmpty());
        QVERIFY2(prompts->cutLines.isEmpty(), qPrintable(prompts->cutLines.join('\n')));
    }

    // Three note lines: failures by name while they fit, then how many more; a folder at fault
    // keeps a line for its advice, and animations kept as their first frame the last one.
    void endOfRunPromptKeepsLinesForAdviceAndAnimations_data()
    {
        // A kind travels as an int and is cast back in the test. Its place in the list gives the
        // file name, so the first kind belongs to 0.jpg.
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<int>("animations");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("notes");
        const int incomplete = int(FailureKind::Incomplete);
        const int refused = int(FailureKind::FolderNotWritable);
        const int full = int(FailureKind::DiskFull);
        // The total of 10 is fixed here and must match account.total in the test; each row fills
        // in only its number of failures.
        const QString failedOf = QStringLiteral("10张图片中有%1张压缩失败：");
        // Three failures fill the three lines exactly, so no line has to count the rest.
        QTest::newRow("three damaged")
            << QList<int>{incomplete, incomplete, incomplete} << 0 << failedOf.arg(3)
            << QStringList{"0.jpg：文件不完整或已损坏", "1.jpg：文件不完整或已损坏",
                           "2.jpg：文件不完整或已损坏"};
        // One failure too many for three lines: two are named, and the last line counts the other
        // 5 - 2 = 3.
        QTest::newRow("five damaged")
            << QList<int>{incomplete, incomplete, incomplete, incomplete, incomplete} << 0
            << failedOf.arg(5)
            << QStringList{"0.jpg：文件不完整或已损坏", "1.jpg：文件不完整或已损坏",
                           "另有3张，原因见列表中“压缩失败”的提示"};
        QTest::newRow("two refused by the folder")
            << QList<int>{refused, refused} << 0 << failedOf.arg(2)
            << QStringList{"0.jpg：无法写入输出文件夹", "1.jpg：无法写入输出文件夹",
                           "请选择其他输出文件夹"};
        // The advice takes the last line, which leaves two for three failures: the first is named
        // and the second line counts the other 2. The advice appears although the first failure
        // was not the folder's.
        QTest::newRow("one damaged, then the folder refuses")
            << QList<int>{incomplete, refused, refused} << 0 << failedOf.arg(3)
            << QStringList{"0.jpg：文件不完整或已损坏", "另有2张，原因见列表中“压缩失败”的提示",
                           "请选择其他输出文件夹"};
        // A single failure leaves room, so the advice follows it directly and the last line stays
        // empty. A full disk has its own advice, different from that for a folder that refuses.
        QTest::newRow("disk full")
            << QList<int>{full} << 0 << failedOf.arg(1)
            << QStringList{"0.jpg：磁盘空间不足", "请清理磁盘或选择其他输出文件夹", QString()};
        // Without failures the message changes from a count of failures to a plain end of the run,
        // and the animations move up to the first line.
        QTest::newRow("animations only")
            << QList<int>{} << 2 << QStringLiteral("10张图片已压缩完成：")
            << QStringList{"2张动图只保留了第一帧", QString(), QString()};
        QTest::newRow("two damaged and an animation")
            << QList<int>{incomplete, incomplete} << 1 << failedOf.arg(2)
            << QStringList{"0.jpg：文件不完整或已损坏", "1.jpg：文件不完整或已损坏",
                           "1张动图只保留了第一帧"};
        // The animation line leaves two lines for three failures, so one is named and 2 are
        // counted; with two failures, as in the row above, both names fit.
        QTest::newRow("three damaged and an animation")
            << QList<int>{incomplete, incomplete, incomplete} << 1 << failedOf.arg(3)
            << QStringList{"0.jpg：文件不完整或已损坏", "另有2张，原因见列表中“压缩失败”的提示",
                           "1张动图只保留了第一帧"};
        // Advice and animations take two lines, so only one failure is named and no line counts
        // the other. The message still gives both, as 2 of 10.
        QTest::newRow("the folder refuses, and an animation")
            << QList<int>{refused, refused} << 1 << failedOf.arg(2)
            << QStringList{"0.jpg：无法写入输出文件夹", "请选择其他输出文件夹",
                           "1张动图只保留了第一帧"};
    }
    void endOfRunPromptKeepsLinesForAdviceAndAnimations()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(int, animations);
        QFETCH(QString, message);
        QFETCH(QStringList, notes);
        // The expected texts in the table are Chinese, so the language is fixed here and not a
        // column.
        const UiTranslations translations(true);
        RunAccount account;
        account.total = 10;
        // Keeps the account consistent: pictures written and pictures failed add up to the total.
        account.written = 10 - static_cast<int>(kinds.size());
        account.firstFrameOnly = animations;
        for (int i = 0; i < kinds.size(); ++i)
            account.failures.push_back({QStringLiteral("%1.jpg").arg(i), FailureKind(kinds[i])});
        QVERIFY(runEndHasNews(account));
        const TipTexts texts = runEndTexts(account);
        QCOMPARE(texts.message, message);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. A line left null equals an empty one in this comparison.
        QCOMPARE((QStringList{texts.note1, texts.note2, texts.note3}), notes);
        // Nothing is asked, so there is no Cancel button.
        QVERIFY(texts.cancelText.isEmpty());
    }

    // The fullest end-of-run prompt, in either language, fits its dialog.
    void endOfRunPromptFitsItsDialog_data() { languages(); }
    void endOfRunPromptFitsItsDialog()
    {
        QFETCH(bool, chinese);
        const UiTranslations translations(chinese);
        FittingPrompts* prompts = nullptr;
        const auto window = openScriptedWindow(prompts);
        RunAccount account;
        account.total = 120;
        account.written = 100;
        account.firstFrameOnly = 12;
        // Makes 20 failures, the 120 pictures less the 100 written: one damaged file and 19 the
        // folder refused. With the animations this asks for names, a count, advice and the
        // first-frame line all at once.
        for (int i = 0; i < 20; ++i)
            account.failures.push_back(
                {QStringLiteral("holiday photo %1.jpg").arg(i),
                 i == 0 ? FailureKind::Incomplete : FailureKind::FolderNotWritable});
        // Calls the prompt directly with the window as parent; no batch runs, as only the fit of
        // the texts matters here.
        prompts->tip(window.get(), runEndTexts(account));
        QVERIFY2(prompts->cutLines.isEmpty(), qPrintable(prompts->cutLines.join('\n')));
    }

    // All 3 pictures are written, with no failure and no animation cut to its first frame, so
    // there is no news.
    void runWithNothingToTellHasNoPrompt()
    {
        RunAccount account;
        account.total = 3;
        account.written = 3;
        QVERIFY(!runEndHasNews(account));
    }

    void failedPicturesAreToldInTheWindowsLanguage_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("incomplete");
        QTest::addColumn<QString>("folderAdvice");
        QTest::newRow("Chinese") << true << QStringLiteral("文件不完整或已损坏")
                                 << QStringLiteral("请选择其他输出文件夹");
        QTest::newRow("English") << false << QStringLiteral("The file is incomplete or damaged")
                                 << QStringLiteral("Please choose another output folder");
    }
    void failedPicturesAreToldInTheWindowsLanguage()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, incomplete);
        QFETCH(QString, folderAdvice);
        const UiTranslations translations(chinese);
        QTemporaryDir folder;
        makePicture(folder.filePath("whole.png"));
        QFile whole(folder.filePath("whole.png"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        // The first half of a PNG keeps its signature and header, so the file still looks like a
        // picture but its data breaks off.
        writeFile(folder.filePath("half.png"), bytes.left(bytes.size() / 2));
        FittingPrompts* prompts = nullptr;
        const auto window = openScriptedWindow(prompts);
        QTest::mouseClick(window->findChild<QAbstractButton*>("original_folder"), Qt::LeftButton);
        window->addPaths({folder.filePath("whole.png"), folder.filePath("half.png")});
        // Rows may arrive after addPaths returns, so the test waits for both before it starts the
        // batch.
        QTRY_COMPARE_WITH_TIMEOUT(list(*window)->model()->rowCount(), 2, runTimeout);

        // Beside the sources: the damaged picture fails for what it is.
        window->startBatch();
        QTRY_COMPARE_WITH_TIMEOUT(prompts->tips.size(), std::size_t(1), runTimeout);
        // The prompt alone does not prove that the run is over; a second batch starts further down
        // and needs the first one finished.
        QTRY_VERIFY_WITH_TIMEOUT(!window->collection().isRunning(), runTimeout);
        // This reference is read only before the second batch, because another entry in tips could
        // move the ones already there.
        const TipTexts& broken = prompts->tips.back();
        // Only the start and the end of the line are checked, so the mark between name and reason
        // is free to differ by language.
        QVERIFY2(broken.note1.startsWith(QStringLiteral("half.png")), qPrintable(broken.note1));
        QVERIFY2(broken.note1.endsWith(incomplete), qPrintable(broken.note1));
        QVERIFY(broken.note2.isEmpty() && broken.note3.isEmpty());
        // Matters in the English row only: there neither line may hold a Han character.
        for (const QString& line : {broken.message, broken.note1})
            QVERIFY2(chinese || !holdsChinese(line), qPrintable(line));
        // The row is searched by name, so the test does not depend on the order in which the files
        // were listed.
        int halfRow = -1;
        for (int row = 0; row < list(*window)->model()->rowCount(); ++row) {
            if (list(*window)->model()->index(row, 0).data().toString() == "half.png")
                halfRow = row;
        }
        QVERIFY(halfRow >= 0);
        const QStringList tip =
            list(*window)->model()->index(halfRow, 0).data(Qt::ToolTipRole).toString().split('\n');
        // Name, plain reason, then the library's words without its internals.
        QVERIFY2(tip.size() >= 3, qPrintable(tip.join('|')));
        QCOMPARE(tip[0], QStringLiteral("half.png"));
        QVERIFY2(tip.contains(incomplete), qPrintable(tip.join('|')));
        QVERIFY2(!tip.join('|').contains(QStringLiteral(" @ ")), qPrintable(tip.join('|')));

        // Into a folder that is gone: the folder is at fault, and the prompt says what to do.
        const QString vanished = folder.filePath("out");
        // The folder must exist while it is chosen, and is removed only after the window has
        // confirmed it as its output folder. The batch then meets a folder that vanished between
        // choice and run.
        QVERIFY(QDir().mkpath(vanished));
        prompts->folderAnswers = {vanished};
        QTest::mouseClick(window->findChild<QAbstractButton*>("custom_folder"), Qt::LeftButton);
        QTest::mouseClick(window->findChild<QAbstractButton*>("btn_selectFolder"), Qt::LeftButton);
        QCOMPARE(window->outputFolder(), vanished);
        QVERIFY(QDir(vanished).removeRecursively());
        window->startBatch();
        QTRY_COMPARE_WITH_TIMEOUT(prompts->tips.size(), std::size_t(2), runTimeout);
        const TipTexts& refused = prompts->tips.back();
        // The advice must stand in the last line, and the check below wants both lines before it
        // filled as well.
        QCOMPARE(refused.note3, folderAdvice);
        QVERIFY2(!refused.note1.isEmpty() && !refused.note2.isEmpty(), qPrintable(refused.note2));
        QVERIFY2(prompts->cutLines.isEmpty(), qPrintable(prompts->cutLines.join('\n')));
    }

    // The end of a run tells in one prompt what went wrong and where the outputs are, when no
    // file manager shows them: the one folder they went into, or beside each picture when they
    // went into several.
    void runEndSaysWhereTheOutputsAreInOnePrompt_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<bool>("twoFolders");
        QTest::addColumn<QString>("place");
        QTest::newRow("Chinese, one folder") << true << false << QStringLiteral("保存在：%1");
        QTest::newRow("Chinese, two folders")
            << true << true << QStringLiteral("已保存在每张图片旁边");
        QTest::newRow("English, one folder") << false << false << QStringLiteral("Saved in %1");
        QTest::newRow("English, two folders")
            << false << true << QStringLiteral("Saved next to each picture");
    }
    void runEndSaysWhereTheOutputsAreInOnePrompt()
    {
        QFETCH(bool, chinese);
        QFETCH(bool, twoFolders);
        QFETCH(QString, place);
        const UiTranslations translations(chinese);
        QTemporaryDir folder;
        QVERIFY(QDir().mkpath(folder.filePath("a")) && QDir().mkpath(folder.filePath("b")));
        // The broken file lies beside one.png in both cases, so each run has a failure to report
        // along with the place of its outputs.
        QStringList paths{folder.filePath("a/one.png"), folder.filePath("a/broken.png")};
        makePicture(paths[0]);
        writeFile(paths[1], "not a picture");
        if (twoFolders) {
            paths << folder.filePath("b/two.png");
            makePicture(paths.back());
        }
        FittingPrompts* prompts = nullptr;
        const auto window = openScriptedWindow(prompts);
        // The scripted file manager refuses to open, which leaves the prompt as the only place to
        // say where the outputs are.
        prompts->openSucceeds = false;
        QTest::mouseClick(window->findChild<QAbstractButton*>("original_folder"), Qt::LeftButton);
        window->addPaths(paths);
        QTRY_COMPARE_WITH_TIMEOUT(list(*window)->model()->rowCount(), int(paths.size()),
                                  runTimeout);

        window->startBatch();
        QTRY_VERIFY_WITH_TIMEOUT(!prompts->tips.empty(), runTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!window->collection().isRunning(), runTimeout);
        // Gives a second prompt that is still waiting in the event queue the chance to appear
        // before they are counted.
        QCoreApplication::processEvents();
        QCOMPARE(int(prompts->tips.size()), 1);
        const TipTexts& end = prompts->tips.front();
        const QStringList notes{end.note1, end.note2, end.note3};
        // The failure must take exactly one of the three notes, which also shows that the place
        // did not push it out.
        QVERIFY2(notes.filter(QStringLiteral("broken.png")).size() == 1,
                 qPrintable(notes.join('|')));
        // Only the texts for one folder hold a %1 to fill; the others name no folder and are
        // compared as they are.
        const QString wanted = twoFolders ? place : place.arg(folder.filePath("a"));
        QVERIFY2(notes.contains(wanted), qPrintable(notes.join('|')));
        // One folder is offered to the file manager; of several none is picked out.
        QCOMPARE(prompts->urls.size(), twoFolders ? 0 : 1);
    }
};

// The moc include after this line is needed because a class with Q_OBJECT declared in a .cpp file
// gets its meta-object code in a file of its own, which must be compiled along with the class.
BRV_UI_TEST_MAIN(MessagesTest)
#include "messages_test.moc"
