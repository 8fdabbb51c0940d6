// The window program as a process: refusing to run without a display, the single-instance
// hand-off between two real processes, and the scratch files left by instances before.

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/file.h>

namespace {

const QString kProgram = QStringLiteral(BRV_APP_PATH);
constexpr int kDeadlineMs = 20000;

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_profile;

    QString runtimeDir() const { return m_profile.filePath("runtime"); }
    QString socketPath() const { return runtimeDir() + "/BrvPicCompressor.exe"; }

    /// The environment of a user with a display and a profile of the test's own.
    QProcessEnvironment userEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", m_profile.path());
        env.insert("XDG_DATA_HOME", m_profile.filePath("data"));
        env.insert("XDG_CONFIG_HOME", m_profile.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", runtimeDir());
        return env;
    }

    void start(QProcess& process) const
    {
        process.setProcessEnvironment(userEnvironment());
        process.start(kProgram, {});
        QVERIFY2(process.waitForStarted(kDeadlineMs), qPrintable(process.errorString()));
    }

    /// Asks the running instance to come to the front, as a second process does; its answer.
    QByteArray askToActivate() const
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (!socket.waitForConnected(1000)) {
            return {};
        }
        socket.write("activate\n");
        socket.waitForBytesWritten(1000);
        QElapsedTimer timer;
        timer.start();
        while (!socket.canReadLine() && timer.elapsed() < 5000) {
            socket.waitForReadyRead(100);
        }
        return socket.readLine();
    }

    /// Waits until the instance has its main window up and answers activation requests.
    void waitForRunningWindow(QProcess& process) const
    {
        QElapsedTimer timer;
        timer.start();
        while (askToActivate() != "shown\n") {
            QVERIFY2(process.state() == QProcess::Running,
                     qPrintable(QString::fromLocal8Bit(process.readAllStandardError())));
            QVERIFY2(timer.elapsed() < kDeadlineMs, "the first instance never came up");
            QTest::qWait(50);
        }
    }

    static void stop(QProcess& process)
    {
        process.kill();
        process.waitForFinished(kDeadlineMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_profile.isValid());
        QVERIFY(QDir().mkpath(runtimeDir()));
        QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);
        QVERIFY(QFileInfo(kProgram).isExecutable());
    }

    void withoutADisplayItSaysSoAndFails()
    {
        QProcessEnvironment env = userEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            env.remove(name);
        }
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(kProgram, {});
        QVERIFY(process.waitForFinished(kDeadlineMs));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY(process.exitCode() != 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        const QByteArray message = process.readAllStandardError();
        QCOMPARE(message.count('\n'), 1);
        QVERIFY(message.endsWith('\n'));
        QVERIFY(message.contains("display"));
        QVERIFY(!QFileInfo::exists(socketPath()));
    }

    void secondInstanceHandsOverToTheFirst()
    {
        QProcess first;
        start(first);
        waitForRunningWindow(first);

        QProcess second;
        start(second);
        QVERIFY(second.waitForFinished(kDeadlineMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(), QByteArray());

        // The first instance keeps running and still answers with its window shown.
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(askToActivate(), QByteArray("shown\n"));
        stop(first);
    }

    void aSocketLeftByACrashDoesNotBlockTheNextStart()
    {
        QProcess crashed;
        start(crashed);
        waitForRunningWindow(crashed);
        stop(crashed);
        QVERIFY(QFileInfo::exists(socketPath()));
        QCOMPARE(askToActivate(), QByteArray());

        QProcess next;
        start(next);
        waitForRunningWindow(next);
        QCOMPARE(next.state(), QProcess::Running);
        stop(next);
    }

    // What a killed window or run left in the scratch folders goes at the next start of the
    // window, unless another instance still runs: then it waits for a start without one.
    void leftoversGoAtAStartWithNoOtherInstance()
    {
        const QString data = m_profile.filePath("data/BrvPicCompressor/");
        const QStringList leftovers = {data + "thumb/0.jpg", data + "thumb/41.jpg",
                                       data + "zip/photo.jpg", data + "zip/tmp.Qk3x.png"};
        for (const QString& path : leftovers) {
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        {
            // Another instance (brvcompress) runs and holds its lock.
            QFile lock(data + "scratch.lock");
            QVERIFY(lock.open(QIODevice::ReadWrite));
            QCOMPARE(::flock(lock.handle(), LOCK_SH | LOCK_NB), 0);
            QProcess beside;
            start(beside);
            waitForRunningWindow(beside);
            for (const QString& path : leftovers)
                QVERIFY2(QFileInfo::exists(path), qPrintable(path));
            stop(beside);
        }

        QProcess alone;
        start(alone);
        waitForRunningWindow(alone);
        for (const QString& path : leftovers)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        // The running window holds the lock: no start beside it takes its previews for leftovers.
        QFile lock(data + "scratch.lock");
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(::flock(lock.handle(), LOCK_EX | LOCK_NB) != 0);
        stop(alone);
        QCOMPARE(::flock(lock.handle(), LOCK_EX | LOCK_NB), 0);
    }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "startup_test.moc"
