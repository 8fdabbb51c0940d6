// Files and folders named on the window program's command line: the first start lists them, and a
// later start hands its own to the running window and ends. Two real processes, each with relative
// names resolved in the folder it was started in.

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kProgram = QStringLiteral(BRV_APP_PATH);
constexpr int kDeadlineMs = 20000;

/// A user of the program: a profile of its own and a folder of pictures to start it in.
class User
{
public:
    User()
    {
        QDir().mkpath(runtimeDir());
        QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);
        QDir().mkpath(pictures());
    }

    ~User()
    {
        for (QProcess* process : {&m_first, &m_second}) {
            process->kill();
            process->waitForFinished(kDeadlineMs);
        }
    }

    QString pictures() const { return m_root.filePath("pictures"); }
    QString thumbFolder() const { return m_root.filePath("data/BrvPicCompressor/thumb"); }

    /// Writes a small picture at `name` under the pictures folder, making its folders.
    bool makePicture(const QString& name) const
    {
        const QString path = pictures() + '/' + name;
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(QColor(200, 80, 40));
        return QDir().mkpath(QFileInfo(path).absolutePath()) && picture.save(path);
    }

    /// One preview is written for each listed picture.
    int listedPictures() const
    {
        return int(QDir(thumbFolder()).entryList({"*.jpg"}, QDir::Files).size());
    }

    QProcess& first() { return m_first; }
    QProcess& second() { return m_second; }

    void start(QProcess& process, const QStringList& arguments) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", m_root.path());
        env.insert("XDG_DATA_HOME", m_root.filePath("data"));
        env.insert("XDG_CONFIG_HOME", m_root.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", runtimeDir());
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(pictures());
        process.start(kProgram, arguments);
    }

    /// True once the running instance answers that its window is shown.
    bool windowShown() const
    {
        QLocalSocket socket;
        socket.connectToServer(runtimeDir() + "/BrvPicCompressor.exe");
        if (!socket.waitForConnected(1000)) {
            return false;
        }
        socket.write("activate\n");
        socket.waitForBytesWritten(1000);
        QElapsedTimer timer;
        timer.start();
        while (!socket.canReadLine() && timer.elapsed() < 5000) {
            socket.waitForReadyRead(100);
        }
        return socket.readLine() == "shown\n";
    }

private:
    QString runtimeDir() const { return m_root.filePath("runtime"); }

    QTemporaryDir m_root;
    QProcess m_first;
    QProcess m_second;
};

} // namespace

class CommandLinePathsTest : public QObject
{
    Q_OBJECT

private slots:
    void bothStartsListTheirPictures_data()
    {
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<QStringList>("firstArguments");
        QTest::addColumn<int>("listedByFirst");
        QTest::addColumn<QStringList>("secondArguments");
        QTest::addColumn<int>("listedAfterSecond");

        const QStringList set{"a.png", "photos/b.jpg", "photos/deeper/c.png", "later.jpg",
                              "odd % name\nwith a line break.png"};
        QTest::newRow("a file and a folder, then a file")
            << set << QStringList{"a.png", "photos/"} << 3 << QStringList{"later.jpg"} << 4;
        QTest::newRow("nothing, then files and a folder by absolute path")
            << set << QStringList{} << 0 << QStringList{"@/a.png", "@/later.jpg", "@/photos"} << 4;
        QTest::newRow("a file whose name needs escaping, handed over")
            << set << QStringList{"a.png"} << 1 << QStringList{"odd % name\nwith a line break.png"}
            << 2;
    }

    void bothStartsListTheirPictures()
    {
        QFETCH(QStringList, pictures);
        QFETCH(QStringList, firstArguments);
        QFETCH(int, listedByFirst);
        QFETCH(QStringList, secondArguments);
        QFETCH(int, listedAfterSecond);

        User user;
        for (const QString& picture : pictures) {
            QVERIFY(user.makePicture(picture));
        }
        // "@" stands for the pictures folder, for absolute paths.
        secondArguments.replaceInStrings(QStringLiteral("@"), user.pictures());

        user.start(user.first(), firstArguments);
        QTRY_VERIFY_WITH_TIMEOUT(user.windowShown() || user.first().state() == QProcess::NotRunning,
                                 kDeadlineMs);
        QCOMPARE(user.first().state(), QProcess::Running);
        QTRY_COMPARE_WITH_TIMEOUT(user.listedPictures(), listedByFirst, kDeadlineMs);

        user.start(user.second(), secondArguments);
        QVERIFY(user.second().waitForFinished(kDeadlineMs));
        QCOMPARE(user.second().exitStatus(), QProcess::NormalExit);
        QCOMPARE(user.second().exitCode(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(user.listedPictures(), listedAfterSecond, kDeadlineMs);
        QCOMPARE(user.first().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(CommandLinePathsTest)
#include "command_line_paths_test.moc"
