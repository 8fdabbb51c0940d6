// The hand-over between two starts on the local socket: the later start's paths reach the running
// one unchanged, whatever characters they hold, even when it had no window to take them yet.

#include "single_instance.h"

#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>

namespace {

const QString kName = QStringLiteral("SingleInstanceTest");

/// Claims as a later start does, on a thread of its own, since it waits for the running
/// instance's answer, which this thread's event loop gives.
std::future<bool> claimFromLaterStart(const QStringList& paths)
{
    return std::async(std::launch::async, [paths] {
        SingleInstance later(kName);
        return later.claim(paths);
    });
}

bool isReady(const std::future<bool>& future)
{
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtime;

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void pathsArriveUnchanged_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("files and a folder")
            << QStringList{"/home/u/a.jpg", "/home/u/photos", "/home/u/b.png"};
        QTest::newRow("spaces and percent signs") << QStringList{"/p/100% sure %41 .png"};
        QTest::newRow("line breaks") << QStringList{"/p/two\nlines.jpg", "/p/cr\r.png"};
        QTest::newRow("a name that reads like the protocol") << QStringList{"activate\nadd /x"};
        QTest::newRow("non-ASCII") << QStringList{"/图片/照片 ü.webp"};
    }

    void pathsArriveUnchanged()
    {
        QFETCH(QStringList, paths);
        SingleInstance running(kName);
        QVERIFY(running.claim());
        QList<QStringList> received;
        running.setHandover([&received](const QStringList& handed) {
            received.append(handed);
            return true;
        });

        std::future<bool> later = claimFromLaterStart(paths);
        QTRY_VERIFY(isReady(later));
        QCOMPARE(later.get(), false);
        QCOMPARE(received, QList<QStringList>{paths});
    }

    void pathsHandedOverBeforeTheWindowReachItOnceItIsThere()
    {
        SingleInstance running(kName);
        QVERIFY(running.claim());
        const QStringList paths{"/p/early.jpg", "/p/folder"};
        std::future<bool> later = claimFromLaterStart(paths);
        QTRY_VERIFY(isReady(later));
        QCOMPARE(later.get(), false);

        QList<QStringList> received;
        running.setHandover([&received](const QStringList& handed) {
            received.append(handed);
            return true;
        });
        QCOMPARE(received, QList<QStringList>{paths});
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
