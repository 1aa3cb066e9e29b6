/*
 * Accepts connections on a free local port, collects the bytes of each until a whole request is
 * there, records it and then answers in the configured mode. The setters change members that are
 * read when a request is complete, so a new setting applies from the next completed request on,
 * also on connections already open. Everything is driven by socket signals and timers, so the
 * thread's event loop has to run for anything to be answered.
 */
#include "testhttpserver.h"

#include <QTcpSocket>
#include <QTimer>

TestHttpServer::TestHttpServer(QObject *parent) : QObject(parent)
{
    // Port 0 lets the system pick a free port, which url() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::onConnection);
}

QUrl TestHttpServer::url(const QString &path) const
{
    // The path is joined directly to the port, so it has to begin with a slash.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void TestHttpServer::onConnection()
{
    // One newConnection signal can stand for several waiting connections, hence the loop.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // One buffer per connection, shared with the readyRead handler because it must outlive
        // this function.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // A request may arrive in pieces. Until the blank line after the headers is there, the
            // bytes stay in the buffer for the next readyRead.
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            Request request;
            // Splitting at the line feed leaves a carriage return on each line, which trimmed()
            // removes below.
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                // Only the first colon separates name and value, so a value such as an address
                // keeps its own colons. A line without a name before the colon is skipped.
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            // The 4 is the length of the blank-line separator. With headerEnd at 100 and a
            // Content-Length of 20, the request is complete at 124 bytes.
            if (buffer->size() < headerEnd + 4 + length)
                return;
            request.body = buffer->mid(headerEnd + 4, length);
            buffer->clear();
            m_requests.append(request);
            // The modes are tested in this order: an endless body wins over a trickle, and a
            // trickle over silence. The status, extra headers, cookies and delay have an effect
            // only in the last branch.
            if (m_endless) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
                // Keeps a few chunks queued at all times, refilled as the connection drains them.
                const auto refill = [socket] {
                    static const QByteArray chunk(64 * 1024, ' ');
                    // Tops the queue up to at least 256 KiB, four chunks, and then returns to the
                    // event loop, so memory use stays bounded although the body has no end.
                    while (socket->bytesToWrite() < 4 * chunk.size())
                        socket->write(chunk);
                };
                connect(socket, &QTcpSocket::bytesWritten, socket, refill);
                refill();
            } else if (m_trickleMs > 0) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                              "Content-Length: 1000000\r\n\r\n");
                // The socket owns the timer, so the dripping stops when the socket is deleted.
                auto *drip = new QTimer(socket);
                connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
                drip->start(m_trickleMs);
            } else if (!m_silent) {
                QByteArray answer = "HTTP/1.1 " + QByteArray::number(m_status) + " Status\r\n";
                for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
                    answer += it.key() + ": " + it.value() + "\r\n";
                if (m_cookieSource) {
                    for (const QByteArray &cookie : m_cookieSource())
                        answer += "Set-Cookie: " + cookie + "\r\n";
                }
                answer += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(m_body.size())
                    + "\r\nConnection: close\r\n\r\n" + m_body;
                // The answer is captured by value because a delayed send runs after this handler
                // has returned. With the socket as the timer's context, the send is dropped if the
                // socket is gone by then.
                const auto send = [socket, answer] {
                    socket->write(answer);
                    // Closes once the queued bytes have been written, so the answer is not cut
                    // short.
                    socket->disconnectFromHost();
                };
                if (m_answerDelayMs > 0)
                    QTimer::singleShot(m_answerDelayMs, socket, send);
                else
                    send();
            }
            // Emitted in silent mode too, and before a delayed answer goes out: it tells that the
            // request was recorded, not that it was answered.
            Q_EMIT requestReceived();
        });
    }
}
