// The time a batch run has left: the estimate from the pixels done, its words, and the progress
// display saying it once the first picture is done.

#include "scripted_prompts.h"
#include "scripted_window.h"
#include "tests/support/named_widget.h"
#include "ui_test_main.h"

#include "loading_dlg.h"
#include "main_dlg.h"
#include "run_time_left.h"

#include "collection/picture_collection.h"
#include "core/app_folders.h"
#include "engine/image_ops.h"
#include "ui/display_language.h"

#include <Magick++.h>

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdint>
#include <optional>

// Tests the time left from the inside out: first the arithmetic, then its wording in both
// languages, then a real run whose progress display has to show it.
class RunTimeLeftTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initImageLibrary();
        EnsureAppFolders();
    }

    // The expected time is left * elapsed / done, in pixels and seconds. One million pixels in 10
    // s leave 20 s for two million more.
    void secondsLeftFollowThePace_data()
    {
        QTest::addColumn<qulonglong>("done");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<qulonglong>("left");
        QTest::addColumn<double>("seconds"); // negative: no estimate
        QTest::newRow("nothing done yet") << 0ULL << 12.0 << 5000000ULL << -1.0;
        // Nothing left but also nothing done: without a pace the answer is no estimate, not zero.
        QTest::newRow("only unreadable pictures done") << 0ULL << 3.0 << 0ULL << -1.0;
        QTest::newRow("a third done") << 1000000ULL << 10.0 << 2000000ULL << 20.0;
        QTest::newRow("all done") << 3000000ULL << 30.0 << 0ULL << 0.0;
        // 500000 pixels in 2 s are 250000 a second, so 60000000 take 240 s. Counting pictures
        // instead of pixels would miss this.
        QTest::newRow("large photos left after small ones")
            << 500000ULL << 2.0 << 60000000ULL << 240.0;
        // 2400000000 does not fit a signed 32-bit integer, so the pixel counts need a wider type.
        QTest::newRow("60-megapixel photos, hours")
            << 120000000ULL << 600.0 << 2400000000ULL << 12000.0;
    }

    void secondsLeftFollowThePace()
    {
        QFETCH(qulonglong, done);
        QFETCH(double, elapsed);
        QFETCH(qulonglong, left);
        QFETCH(double, seconds);
        const std::optional<double> estimate = secondsLeft(done, elapsed, left);
        // Zero seconds is a real estimate, so it must hold a value; a negative number in the table
        // stands for an empty one.
        QCOMPARE(estimate.has_value(), seconds >= 0);
        if (estimate)
            QCOMPARE(*estimate, seconds);
    }

    // Seconds are rounded before the unit is chosen: 59.4 gives 59 seconds, while 59.6 becomes 60
    // and so 1 minute. Minutes round to the nearest with halves going up, so 150 s, or 2.5
    // minutes, reads 3. Zero is raised to 1 second.
    void timeLeftIsSaidInMinutesOrSeconds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing left says one second") << 0.0 << true << "剩余约 1 秒";
        QTest::newRow("seconds") << 42.4 << true << "剩余约 42 秒";
        QTest::newRow("just under a minute") << 59.4 << true << "剩余约 59 秒";
        QTest::newRow("rounds to a minute") << 59.6 << true << "剩余约 1 分钟";
        QTest::newRow("a minute and a half") << 90.0 << true << "剩余约 2 分钟";
        QTest::newRow("two hours in minutes") << 7200.0 << true << "剩余约 120 分钟";
        QTest::newRow("English seconds") << 42.4 << false << "about 42 s left";
        QTest::newRow("English minutes") << 150.0 << false << "about 3 min left";
    }

    void timeLeftIsSaidInMinutesOrSeconds()
    {
        QFETCH(double, seconds);
        QFETCH(bool, chinese);
        QFETCH(QString, text);
        // A named object, so it lives until the end of the row and the text is built while it
        // exists.
        const UiTranslations translations(chinese);
        QCOMPARE(timeLeftText(seconds), text);
    }

    void theProgressDisplaySaysItOnceAPictureIsDone()
    {
        QTemporaryDir folder;
        QStringList paths;
        for (int i = 0; i < 4; ++i) {
            const QString path = folder.filePath(QStringLiteral("p%1.png").arg(i));
            // The widths run from 400 to 520, so the pictures differ in pixel count.
            Magick::Image image(Magick::Geometry(400 + 40 * i, 300), Magick::Color("orange"));
            image.write(path.toStdString());
            paths << path;
        }
        // Its type tells openScriptedWindow which prompts to build; the test asks nothing of them
        // afterwards.
        ScriptedPrompts* prompts = nullptr;
        std::unique_ptr<CMainDlg> window = openScriptedWindow(prompts);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->addPaths(paths);
        QTRY_COMPARE_WITH_TIMEOUT(window->collection().store().count(), 4, 60000);
        // Loaded or not, the run takes them all.
        auto* timeLeft = namedWidget<QLabel>(*window->loadingDlg(), "text_time_left");
        QTest::mouseClick(namedWidget<QPushButton>(*window, "btn_start"), Qt::LeftButton);
        // The display must be up as soon as the click returns, before the event loop can report a
        // finished picture.
        QVERIFY(window->loadingDlg()->isVisible());
        // No picture is done yet: no pace, nothing said.
        QVERIFY(!timeLeft->isVisible());
        // The number depends on the machine's speed, so just the wording and either unit are
        // checked, over the whole text.
        const QRegularExpression said(QStringLiteral("^剩余约 \\d+ (秒|分钟)$"));
        QTRY_VERIFY2_WITH_TIMEOUT(said.match(timeLeft->text()).hasMatch(),
                                  qPrintable(timeLeft->text()), 120000);
        // Said for as long as the run shows its progress.
        if (window->collection().isRunning())
            QVERIFY(timeLeft->isVisible());
        // The display has to go away by itself when the run is over.
        QTRY_VERIFY_WITH_TIMEOUT(!window->loadingDlg()->isVisible(), 120000);
    }
};

// The exit code is the number of failed tests, as qExec returns it.
BRV_UI_TEST_MAIN(RunTimeLeftTest)
#include "run_time_left_test.moc"
