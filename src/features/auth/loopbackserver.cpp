/*
 * Turns the bytes that arrive on the loopback port into parsed GET or HEAD requests, which a
 * coroutine takes one by one. An accepted socket gets an entry in m_reading with its own parser
 * and deadline. readyRead feeds the parser, and the entry goes once the request is complete,
 * refused, late or pushed out. Complete requests enter m_queue, and wake() resumes the next()
 * suspended on m_waiter. Aborting a socket emits disconnected, whose handler changes these same
 * containers, so the order of steps matters in several places.
 */
#include "loopbackserver.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A request line is printable ASCII; anything else on the port is not a browser talking HTTP.
bool printable(QByteArrayView bytes)
{
    for (const char c : bytes) {
        // char may be signed, which would make bytes from 0x80 up negative; as unsigned they fall
        // under the upper bound and fail. '\r' has to pass because the request line is checked
        // before its line ending is cut off.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\r' && c != '\t') || u > 0x7e)
            return false;
    }
    return true;
}

bool isToken(QByteArrayView method)
{
    if (method.isEmpty())
        return false;
    for (const char c : method) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// newline is the index of a '\n' in buffer. For "GET / HTTP/1.1\r\nHost" it is 15: the first 16
// bytes leave the buffer, the '\r' is cut from the result and "Host" stays for the next read.
QByteArray chompLine(QByteArray &buffer, qsizetype newline)
{
    QByteArray line = buffer.left(newline);
    buffer.remove(0, newline + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

LoopbackServer::LoopbackServer(QObject *parent) : LoopbackServer(Limits(), parent) {}

LoopbackServer::LoopbackServer(const Limits &limits, QObject *parent) : QObject(parent), m_limits(limits)
{
    // Room for a burst of connections in the kernel while the event loop is busy elsewhere.
    for (QTcpServer *server : {&m_server, &m_server6}) {
        server->setListenBacklogSize(256);
        // Both servers share one slot, which tells them apart by sender().
        connect(server, &QTcpServer::newConnection, this, &LoopbackServer::onNewConnection);
    }
    m_waitLimit.setSingleShot(true);
    connect(&m_waitLimit, &QTimer::timeout, this, &LoopbackServer::wake);
}

// Only one handle is kept, so a second next() suspended at the same time would replace the first,
// which would then not be resumed.
void LoopbackServer::Wait::await_suspend(std::coroutine_handle<> waiter)
{
    server->m_waiter = waiter;
    server->m_waitLimit.start(limit);
}

void LoopbackServer::wake()
{
    m_waitLimit.stop();
    // The handle is taken out before resuming because the resumed code may call next() again and
    // store a new one. It also makes a wake() with nobody waiting harmless.
    if (std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
        waiter.resume();
}

LoopbackServer::~LoopbackServer()
{
    m_closed = true;
    m_server.close();
    m_server6.close();
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets)) {
        if (socket)
            socket->abort();
    }
}

bool LoopbackServer::listen(quint16 port)
{
    // An empty m_error lets errorString() fall back to the IPv4 server's own error.
    m_error.clear();
    if (!m_server.listen(QHostAddress(QHostAddress::LocalHost), port))
        return false;
    // The port is read back from the first server, so with port 0 both end up on the one the
    // system picked.
    if (m_server6.listen(QHostAddress(QHostAddress::LocalHostIPv6), m_server.serverPort()))
        return true;
    switch (m_server6.serverError()) {
    case QAbstractSocket::AddressInUseError:
    case QAbstractSocket::SocketAccessError:
        // Someone else holds [::1] on the port: a browser that tries it first would hand them the code.
        m_error = m_server6.errorString();
        m_server.close();
        return false;
    default:
        // No IPv6 on loopback here: "localhost" can only mean 127.0.0.1.
        return true;
    }
}

QString LoopbackServer::address() const
{
    return m_server.serverAddress().toString();
}

void LoopbackServer::close()
{
    if (m_closed)
        return;
    // Set before anything is closed, so whatever the aborts below trigger already sees a closed
    // server.
    m_closed = true;
    m_server.close();
    m_server6.close();
    m_queue.clear();
    // Iterates over a copy: abort() emits disconnected, and that handler removes the socket from
    // m_sockets.
    const QList<QPointer<QTcpSocket>> sockets = m_sockets;
    for (const QPointer<QTcpSocket> &socket : sockets) {
        if (socket)
            socket->abort();
    }
    // The waiting side resumes from the event loop, never inside the caller's own call.
    QTimer::singleShot(0, this, &LoopbackServer::wake);
}

QCoro::Task<LoopbackServer::Next> LoopbackServer::next(std::chrono::milliseconds limit)
{
    // Fixed once for the whole call, so being woken without a request does not extend the limit.
    const QDeadlineTimer deadline(limit);
    for (;;) {
        Next result;
        if (m_closed)
            co_return result;
        // Looked at before the deadline, so a request already queued is handed out even with a
        // limit of 0.
        if (!m_queue.isEmpty()) {
            result.outcome = Outcome::Request;
            result.request = m_queue.takeFirst();
            co_return result;
        }
        if (deadline.hasExpired()) {
            result.outcome = Outcome::TimedOut;
            co_return result;
        }
        // The deadline can pass between the check above and this line, leaving 0. The timer may
        // also fire a little early; the loop then simply waits again for the rest.
        const std::chrono::milliseconds remaining(std::max<qint64>(1, deadline.remainingTime()));
        Wait wait{this, remaining};
        co_await wait;
    }
}

void LoopbackServer::answer(const Request &request, int status, const QByteArray &reason, const QByteArray &contentType,
                            const QByteArray &body)
{
    QTcpSocket *socket = request.socket;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    head += "content-type: " + contentType + "\r\n";
    // Counts the body for HEAD too, although only the headers are sent then.
    head += "content-length: " + QByteArray::number(body.size()) + "\r\n";
    head += "cache-control: no-store\r\nconnection: close\r\n\r\n";
    socket->write(head);
    if (request.method != "HEAD")
        socket->write(body);
    // Closes only after the bytes queued by write() have gone out; abort() here would discard
    // them.
    socket->disconnectFromHost();
}

void LoopbackServer::onNewConnection()
{
    QTcpServer *server = qobject_cast<QTcpServer *>(sender());
    if (!server)
        return;
    // Drains all pending connections, as one signal may stand for several.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        if (m_closed) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The oldest connection that still has not finished its request makes room for the newest.
        while (m_readingOrder.size() >= m_limits.connections) {
            QTcpSocket *oldest = m_readingOrder.first();
            // Removing the entry first is what shrinks m_readingOrder and ends this loop. With the
            // default limit, the 65th unfinished connection pushes out the first.
            forget(oldest);
            oldest->abort();
        }
        socket->setParent(this);
        // With the defaults 8192 + 16384 + 2 = 24578 bytes; beyond that, data stays in the kernel.
        socket->setReadBufferSize(m_limits.requestLine + m_limits.headerBytes + 2);
        m_sockets.append(socket);
        Reading &reading = m_reading[socket];
        // Child of the socket, so it dies with it. It is started once and not restarted by
        // arriving data, so a client sending a byte now and then still runs out of time.
        reading.deadline = new QTimer(socket);
        reading.deadline->setSingleShot(true);
        connect(reading.deadline, &QTimer::timeout, socket, [this, socket] {
            forget(socket);
            socket->abort();
        });
        reading.deadline->start(m_limits.requestTime);
        m_readingOrder.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            forget(socket);
            m_sockets.removeAll(socket);
            socket->deleteLater();
        });
        // Bytes that came in before readyRead was connected would otherwise wait for a further
        // signal.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void LoopbackServer::onReadyRead(QTcpSocket *socket)
{
    const auto found = m_reading.find(socket);
    if (found == m_reading.end()) {
        // Past its request (answered or queued): nothing more is read from this connection.
        socket->read(socket->bytesAvailable());
        return;
    }
    Reading &reading = *found;
    QByteArray &buffer = reading.reader.buffer;
    const qsizetype room = m_limits.requestLine + m_limits.headerBytes + 2 - buffer.size();
    buffer += socket->read(std::max<qsizetype>(room, 1));
    // The entry behind reading may have been erased by now, so neither it nor buffer may be used
    // after this call.
    if (!consume(socket, reading))
        return;
}

// Can be called again after each delivery: haveRequestLine, headerBytes and headerCount carry the
// state over, and an unfinished line stays in buffer. An empty Progress means NeedMore.
LoopbackServer::RequestReader::Progress LoopbackServer::RequestReader::consume(const Limits &limits)
{
    const auto refused = [](int status, const QByteArray &reason) { return Progress{Status::Refused, status, reason}; };
    for (;;) {
        const qsizetype newline = buffer.indexOf('\n');
        if (!haveRequestLine) {
            // An unfinished line is judged by what is there, so 8193 bytes without a line break
            // are refused at once. The same goes for bad bytes: a TLS hello starts with 0x16 and
            // fails on its first byte.
            const qsizetype lineLength = newline < 0 ? buffer.size() : newline;
            if (lineLength > limits.requestLine)
                return refused(414, "URI Too Long");
            if (!printable(QByteArrayView(buffer).first(lineLength)))
                return refused(400, "Bad Request");
            if (newline < 0)
                return {};
            const QByteArray line = chompLine(buffer, newline);
            if (line.isEmpty())
                continue; // a stray line break before the request line is allowed
            // Splitting on single blanks makes "GET  / HTTP/1.1" four parts, hence a 400. A
            // well-formed "POST / HTTP/1.1" gets as far as the 405 below.
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 3 || !isToken(parts.at(0)) || !parts.at(1).startsWith('/')
                || (parts.at(2) != "HTTP/1.1" && parts.at(2) != "HTTP/1.0"))
                return refused(400, "Bad Request");
            if (parts.at(0) != "GET" && parts.at(0) != "HEAD")
                return refused(405, "Method Not Allowed");
            request.method = parts.at(0);
            request.target = parts.at(1);
            // The target is cut at '?' before decoding, so a "%3F" in the path does not start the
            // query. For "/cb?code=a+b#x" the path is "/cb" and the query becomes "code=a%20b"; a
            // real plus sent as "%2B" is left alone.
            const qsizetype mark = request.target.indexOf('?');
            request.path = QUrl::fromPercentEncoding(request.target.left(mark < 0 ? request.target.size() : mark));
            if (mark >= 0) {
                QByteArray query = request.target.mid(mark + 1);
                const qsizetype fragment = query.indexOf('#');
                if (fragment >= 0)
                    query.truncate(fragment);
                request.query.setQuery(QString::fromLatin1(query.replace('+', "%20")));
            }
            haveRequestLine = true;
            continue;
        }

        const qsizetype lineLength = newline < 0 ? buffer.size() : newline + 1;
        if (headerBytes + lineLength > limits.headerBytes)
            return refused(431, "Request Header Fields Too Large");
        if (newline < 0)
            return {};
        // Added only for finished lines; a partial one is measured again on the next call and
        // would count twice.
        headerBytes += lineLength;
        const QByteArray line = chompLine(buffer, newline);
        if (line.isEmpty())
            return {Status::Complete, 0, {}}; // the headers are complete
        if (++headerCount > limits.headerCount)
            return refused(431, "Request Header Fields Too Large");
        if (!line.contains(':') || !printable(line))
            return refused(400, "Bad Request");
    }
}

bool LoopbackServer::consume(QTcpSocket *socket, Reading &reading)
{
    const RequestReader::Progress progress = reading.reader.consume(m_limits);
    switch (progress.status) {
    case RequestReader::Status::NeedMore:
        return true;
    case RequestReader::Status::Refused:
        refuse(socket, progress.refusal, progress.reason);
        return false;
    case RequestReader::Status::Complete:
        break;
    }
    // The request is queued and nothing more is read from it.
    Request request = reading.reader.request;
    request.socket = socket;
    // Erases the entry reading refers to, which is why the request was copied out first. It also
    // stops the deadline, so a queued request may wait for next() longer than requestTime.
    forget(socket);
    if (m_queue.size() >= m_limits.queued) {
        refuse(socket, 503, "Service Unavailable");
        return false;
    }
    m_queue.append(request);
    // Resumes the waiting coroutine right here, so its code may run, and even close the server,
    // before this returns.
    wake();
    return false;
}

// The request built here has no method, so answer() writes the body as well. With the entry
// forgotten, later bytes from the client are read and thrown away.
void LoopbackServer::refuse(QTcpSocket *socket, int status, const QByteArray &reason)
{
    forget(socket);
    Request request;
    request.socket = socket;
    answer(request, status, reason, "text/plain; charset=utf-8", reason);
    // A client that does not read its answer is not waited for.
    QTimer::singleShot(m_limits.requestTime, socket, [socket] { socket->abort(); });
}

// Keeps m_reading and m_readingOrder in step. A second call for the same socket does nothing,
// which the disconnected handler relies on after a refusal or an eviction.
void LoopbackServer::forget(QTcpSocket *socket)
{
    const auto found = m_reading.constFind(socket);
    if (found == m_reading.cend())
        return;
    if (found->deadline)
        found->deadline->stop();
    m_reading.erase(found);
    m_readingOrder.removeOne(socket);
}
