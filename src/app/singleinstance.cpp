#include "singleinstance.h"

#include "core/diagnostics/devlog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// What a later copy says to the running one; anything else on the socket is ignored.
const QByteArray ForwardRequest = "forward\n";
constexpr int AskTimeoutMs = 2000;
constexpr int AskRetryMs = 100;

} // namespace

SingleInstance::SingleInstance(const QString &storeFolder, QObject *parent) : QObject(parent)
{
    const QString folder = QDir(storeFolder).absolutePath();
    m_lockPath = folder + u"/orvo-checkin.lock"_s;
    // The socket's name is the same for every copy that would open this store, and differs between
    // accounts (their stores sit in their own homes).
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    m_serverName = u"orvo-checkin-"_s + QString::fromLatin1(digest);
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

bool SingleInstance::claim()
{
    QDir().mkpath(QFileInfo(m_lockPath).absolutePath());
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Only a lock whose process is gone is stale: a copy that has run for days still holds it.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return true;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        // The lock cannot be written (a read-only folder, say): one copy cannot be ensured, but the
        // door must still open.
        DevLog::write(u"[Start] Trava de instância única indisponível: "_s + m_lockPath);
        return true;
    }
    if (askRunningCopyForward()) {
        DevLog::write(u"[Start] O programa já está aberto nesta conta; a janela aberta vem para a frente."_s);
        return false;
    }
    // The lock names this very process: its number was given again to the next start (after a
    // restart of the system, or of Wine), and the copy that wrote it is gone.
    qint64 holder = 0;
    QString host;
    QString application;
    if (m_lock->getLockInfo(&holder, &host, &application) && holder == QCoreApplication::applicationPid()) {
        DevLog::write(u"[Start] Trava deixada por uma cópia que terminou; retomada: "_s + m_lockPath);
        m_lock->removeStaleLockFile();
        if (m_lock->tryLock(0)) {
            listen();
            return true;
        }
    }
    // A live copy holds the account but does not answer: it stays the one copy.
    DevLog::write(u"[Start] O programa já está aberto nesta conta e não respondeu."_s);
    return false;
}

void SingleInstance::listen()
{
    // A socket left by a copy that died would keep listen() from succeeding.
    QLocalServer::removeServer(m_serverName);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_serverName)) {
        DevLog::write(u"[Start] Canal de instância única indisponível: "_s + m_server.errorString());
        return;
    }
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // The request may come in pieces; a bounded read, so whatever else writes to the
                // socket cannot make this copy hold memory.
                if (socket->bytesAvailable() < ForwardRequest.size())
                    return;
                const QByteArray said = socket->read(ForwardRequest.size());
                if (said == ForwardRequest)
                    Q_EMIT forwardRequested();
                socket->disconnectFromServer();
            });
        }
    });
}

bool SingleInstance::askRunningCopyForward() const
{
    // A copy that has just taken the lock listens a moment later: it is given that moment.
    const QDeadlineTimer deadline(AskTimeoutMs);
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 0)))) {
            socket.write(ForwardRequest);
            socket.waitForBytesWritten(AskTimeoutMs);
            socket.waitForDisconnected(AskTimeoutMs);
            return true;
        }
        if (deadline.hasExpired()) {
            DevLog::write(u"[Start] Nenhuma cópia aberta respondeu: "_s + socket.errorString());
            return false;
        }
        QThread::msleep(AskRetryMs);
    }
}
