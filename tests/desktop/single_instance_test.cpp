// The hand-over between two starts on the local socket: the later start's paths reach the running
// one unchanged, whatever characters they hold, even when it had no window to take them yet; a
// client that sends without end is dropped without growing the running one's memory.

#include "single_instance.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <limits>
#include <string>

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

template <typename T> bool isReady(const std::future<T>& future)
{
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

/// A connected client socket, closed when it goes.
class ClientSocket
{
public:
    explicit ClientSocket(const QString& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(),
                    std::min<size_t>(name.size(), sizeof(address.sun_path) - 1));
        if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(std::exchange(m_fd, -1));
        }
    }
    ~ClientSocket()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    ClientSocket(const ClientSocket&) = delete;
    ClientSocket& operator=(const ClientSocket&) = delete;

    bool isConnected() const { return m_fd >= 0; }

    /// Sends `piece` again and again until `total` bytes went or the other side dropped the
    /// connection; returns how many bytes went. Only one piece is ever held here.
    qint64 sendRepeated(const QByteArray& piece, qint64 total) const
    {
        qint64 sent = 0;
        while (sent < total) {
            const ssize_t n = ::send(m_fd, piece.constData(), piece.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += n;
        }
        return sent;
    }

private:
    int m_fd;
};

/// Resident memory of this process's own heap and stacks. Pages of mapped libraries are left out:
/// the system may drop and reload them at any time when other programs need memory.
qint64 residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "RssAnon:") {
            qint64 kibibytes = 0;
            status >> kibibytes;
            return kibibytes * 1024;
        }
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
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
        // As many long paths as a shell passes to one start still fit under the limits.
        QStringList many;
        for (int i = 0; i < 2000; ++i) {
            many.append(QStringLiteral("/p/%1/%2.jpg").arg(i).arg(QString(1000, 'x')));
        }
        QTest::newRow("2000 paths of 1000 characters") << many;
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

    void aClientSendingWithoutEndIsDroppedAndMemoryStaysFlat_data()
    {
        QTest::addColumn<QByteArray>("piece");
        QTest::newRow("one line that never ends") << QByteArray(64 * 1024, 'a');
        QTest::newRow("short lines that never stop")
            << QByteArray("add ") + QByteArray(1000, 'a') + '\n';
    }

    void aClientSendingWithoutEndIsDroppedAndMemoryStaysFlat()
    {
        QFETCH(QByteArray, piece);
        constexpr qint64 kTotal = 300LL * 1024 * 1024;
        SingleInstance running(kName);
        QVERIFY(running.claim());
        running.setHandover([](const QStringList&) { return true; });
        ClientSocket client(SingleInstance::socketPath(kName));
        QVERIFY(client.isConnected());
        [[maybe_unused]] const qint64 before = residentBytes();

        std::future<qint64> sending = std::async(
            std::launch::async, [&client, piece] { return client.sendRepeated(piece, kTotal); });
        // Sending ends either when all went or when the running instance drops the connection.
        QTRY_VERIFY_WITH_TIMEOUT(isReady(sending), 300000);

        QCOMPARE_LT(sending.get(), kTotal);
#if !defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer holds freed memory back from reuse, so there the heap grows with all
        // that was ever read, however little is kept.
        QCOMPARE_LT(residentBytes() - before, 64LL * 1024 * 1024);
#endif
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
