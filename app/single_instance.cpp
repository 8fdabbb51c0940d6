#include "single_instance.h"

#include <QLocalSocket>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <utility>

namespace {

const QByteArray kAdd = "add ";
const QByteArray kActivate = "activate\n";
const QByteArray kShown = "shown\n";
const QByteArray kNoWindow = "none\n";
constexpr int kWaitMs = 3000;
// Paths are short, so a longer line or request is not a later start of this program; it is
// dropped before it can grow the window's memory.
constexpr qint64 kMaxLineBytes = 64 * 1024;
constexpr qint64 kMaxRequestBytes = 8 * 1024 * 1024;

} // namespace

SingleInstance::SingleInstance(const QString& name) : m_path(socketPath(name))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

QString SingleInstance::socketPath(const QString& name)
{
    // The runtime folder belongs to the user alone, so only the user's own processes can
    // reach the socket.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + '/' + name;
}

void SingleInstance::setHandover(Handover handler)
{
    m_onHandover = std::move(handler);
    if (m_onHandover && !m_pending.isEmpty()) {
        m_onHandover(std::exchange(m_pending, {}));
    }
}

bool SingleInstance::claim(const QStringList& paths)
{
    if (askRunningInstance(paths)) {
        return false;
    }
    if (m_server.listen(m_path)) {
        return true;
    }
    // Nobody answered, so a socket file left by a process that died is in the way.
    if (m_server.serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(m_path);
        m_server.listen(m_path);
    }
    // Without a socket the program still runs; it only cannot hand over to itself.
    return true;
}

bool SingleInstance::askRunningInstance(const QStringList& paths)
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(kWaitMs)) {
        return false;
    }
    QByteArray request;
    for (const QString& path : paths) {
        request += kAdd + QUrl::toPercentEncoding(path) + '\n';
    }
    socket.write(request + kActivate);
    socket.waitForBytesWritten(kWaitMs);
    // Wait for the answer so the hand-off is complete before this process ends.
    socket.waitForReadyRead(kWaitMs);
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Nothing beyond one line is held in memory while its end has not come.
        socket->setReadBufferSize(kMaxLineBytes);
        // The paths of one request, gathered until its "activate" line.
        auto paths = std::make_shared<QStringList>();
        auto requestBytes = std::make_shared<qint64>(0);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, paths, requestBytes] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine();
                *requestBytes += line.size();
                if (*requestBytes > kMaxRequestBytes) {
                    socket->abort();
                    return;
                }
                if (line.startsWith(kAdd)) {
                    paths->append(QUrl::fromPercentEncoding(line.mid(kAdd.size()).chopped(1)));
                    continue;
                }
                if (line == kActivate) {
                    bool shown = false;
                    if (m_onHandover) {
                        shown = m_onHandover(*paths);
                    } else {
                        m_pending.append(*paths);
                    }
                    socket->write(shown ? kShown : kNoWindow);
                }
                socket->disconnectFromServer();
                return;
            }
            if (socket->bytesAvailable() >= kMaxLineBytes) {
                socket->abort();
            }
        });
    }
}
