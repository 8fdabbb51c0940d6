// The start-up update offer: a local service reports a newer version, the real prompt is
// answered, and accepting hands over to the updater beside the executable, or says that it
// cannot be started.

#include "scripted_prompts.h"
#include "startup.h"
#include "test_server.h"
#include "ui_test_main.h"
#include "updater_beside.h"

#include "main_dlg.h"

#include "core/app_folders.h"
#include "core/app_info.h"
#include "core/settings.h"

#include <QElapsedTimer>
#include <QFile>

#include <memory>

namespace {

// Goes both to the test server as --key and into the config as key, so the two sides agree on it.
const char* const kSigningKey = "Zt4wQ9pL2xV7nB3k";

// A file that cannot be opened reads as empty, so a comparison against expected text fails instead
// of stopping the run.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class StartupUpdateTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    // Created in initTestCase and released in cleanupTestCase; serveReply dereferences it, so it
    // works only between the two.
    std::unique_ptr<TestServer> m_server;

    // Lies in the application's folder, outside m_folder, so the temporary folder does not take it
    // away: cleanupTestCase has to.
    QString configPath() const { return QString::fromStdString(GetAppFolder()) + "/config.ini"; }
    QString recordPath() const { return m_folder.filePath("updater-arguments"); }

    /// The installation config points the update check at the server, which answers `reply`.
    void serveReply(const QByteArray& reply)
    {
        QFile config(configPath());
        QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The reply travels as hex inside the URL path, so its quotes, braces and UTF-8 text
        // cannot break the URL or the config line: `{"` becomes 7b22.
        const QString url =
            QString::fromStdString(m_server->baseUrl(false)) + "reply/" + reply.toHex() + "/";
        // The local QFile flushes and closes on return, so the whole config is on disk before a
        // test calls prepareStartup.
        config.write("[App]\r\n[Service]\r\nurl = " + url.toUtf8() + "\r\nkey = " + kSigningKey +
                     "\r\n");
    }

    /// True when the updater wrote its arguments within the deadline.
    bool waitForUpdaterRecord() const
    {
        // The updater is a detached process with no handle to wait on, so its record file is
        // polled every 20 ms for up to 10 seconds.
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(recordPath()) && timer.elapsed() < 10000) {
            QTest::qWait(20);
        }
        // Looks once more, so a record that appears just as the time runs out still counts.
        return QFile::exists(recordPath());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // Must be set before any updater starts: LaunchUpdater passes on this process's
        // environment, and that is how the path reaches it.
        qputenv("BRV_UPDATER_RECORD", QFile::encodeName(recordPath()));
        m_server = std::make_unique<TestServer>(std::vector<std::string>{
            "--mode", "service", "--tls", "none", "--dir", m_folder.path().toStdString(), "--key",
            kSigningKey, "--openssl", BRV_TEST_OPENSSL});
        QVERIFY(m_server->port() != 0);
        InitSettings();
    }

    // Qt Test calls this before each test function and each data row. AppInfo is shared by the
    // whole process and an earlier row may have left a record or placed another kind of updater,
    // so all of these are put back.
    void init()
    {
        AppInfo().updateAvailable = 0;
        AppInfo().updateNotes.clear();
        QFile::remove(recordPath());
        QVERIFY(placeUpdater(UpdaterBeside::Recorder));
    }

    void cleanupTestCase()
    {
        placeUpdater(UpdaterBeside::Missing);
        QFile::remove(configPath());
        m_server.reset();
    }

    void noNewerVersionAsksNothing()
    {
        // The reply names 566, the same version newerVersionIsOffered sees handed to the updater
        // as the program's own, so there is nothing newer to offer.
        serveReply(R"({"errno":"1000","res":{"OlVersion":"566"}})");
        ScriptedPrompts prompts;
        QVERIFY(prepareStartup(prompts));
        QVERIFY(prompts.tips.empty());
        QCOMPARE(AppInfo().versionInfo, std::string("310566001"));
    }

    // goesOn is the expected result of prepareStartup: false only when the offer is accepted and
    // the updater takes over; closing the prompt counts as declining.
    void newerVersionIsOffered_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("download") << int(TipOk) << false;
        QTest::newRow("cancel") << int(TipCancel) << true;
        QTest::newRow("close") << int(TipClosed) << true;
    }

    void newerVersionIsOffered()
    {
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        serveReply(R"({"errno":"1000","res":{"OlVersion":"570","UpdateMemo":"更快的压缩"}})");
        ScriptedPrompts prompts;
        prompts.tipAnswers = {answer};

        QCOMPARE(prepareStartup(prompts), goesOn);
        // No main window is made while start-up asks about the update.
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(qobject_cast<CMainDlg*>(widget) == nullptr);
        QCOMPARE(prompts.tips.size(), size_t(1));
        const TipTexts& shown = prompts.tips.front();
        QCOMPARE(shown.title, QStringLiteral("更新"));
        QCOMPARE(shown.message, QStringLiteral("发现新版本，是否立即升级到最新版本?"));
        // init cleared updateNotes, so text here must stem from this reply; the next check rules
        // out two empty strings passing as equal.
        QCOMPARE(shown.note1, QString::fromStdString(AppInfo().updateNotes));
        QVERIFY(!shown.note1.isEmpty());
        QCOMPARE(shown.note2, QString());
        QCOMPARE(shown.note3, QString());
        QCOMPARE(shown.okText, QStringLiteral("下载更新"));
        QCOMPARE(shown.cancelText, QStringLiteral("取消"));

        if (goesOn) {
            QVERIFY(!QFile::exists(recordPath()));
            return;
        }
        QVERIFY(waitForUpdaterRecord());
        // After the leading 2 come the arguments in the order LaunchUpdater builds them: prover,
        // 566, then versionInfo, 310566001.
        QCOMPARE(readAll(recordPath()), QByteArray("2\n566\n310566001\n"));
    }

    // Either state makes posix_spawn fail, so LaunchUpdater returns false.
    void updaterThatCannotStartIsReported_data()
    {
        QTest::addColumn<UpdaterBeside>("updater");
        QTest::newRow("missing") << UpdaterBeside::Missing;
        QTest::newRow("not executable") << UpdaterBeside::NotExecutable;
    }

    void updaterThatCannotStartIsReported()
    {
        QFETCH(UpdaterBeside, updater);
        QVERIFY(placeUpdater(updater));
        serveReply(R"({"errno":"1000","res":{"OlVersion":"570"}})");
        ScriptedPrompts prompts;
        // The first answer accepts the offer, the second dismisses the notice that follows it.
        prompts.tipAnswers = {TipOk, TipOk};

        // Accepted, but nothing can replace the program: start-up goes on to the main window.
        QVERIFY(prepareStartup(prompts));
        QCOMPARE(prompts.tips.size(), size_t(2));
        QCOMPARE(prompts.tips[0].okText, QStringLiteral("下载更新"));
        const TipTexts& notice = prompts.tips[1];
        QCOMPARE(notice.title, QStringLiteral("提示"));
        QCOMPARE(notice.message, QStringLiteral("无法启动升级程序，请稍后重试。"));
        QCOMPARE(notice.note1, QString());
        QCOMPARE(notice.okText, QStringLiteral("确定"));
        QVERIFY(!QFile::exists(recordPath()));
    }
};

BRV_UI_TEST_MAIN(StartupUpdateTest)
#include "startup_update_test.moc"
