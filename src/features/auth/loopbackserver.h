#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <memory>

class QTcpSocket;

// The small HTTP server that receives the browser's redirect at the end of a Google sign-in. It binds
// 127.0.0.1 only and reads every request within fixed bounds: a request line and headers of limited
// size, a limited time to deliver them and a limited number of connections still talking. Whatever
// breaks a bound is dropped on its own, so junk or half-open connections on the port never hold up the
// one request that matters. Complete requests wait in arrival order until next() hands them out, one
// at a time; each is answered once and its connection closed.
class LoopbackServer : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        qsizetype requestLine = 8 * 1024;
        qsizetype headerBytes = 16 * 1024;
        int headerCount = 64;
        // Connections still sending their request; a newer one pushes the oldest out.
        int connections = 64;
        // Complete requests not yet taken by next(); further ones are turned away.
        int queued = 256;
        // From the connection's start to the end of its headers.
        std::chrono::milliseconds requestTime{10'000};
    };

    struct Request
    {
        QByteArray method;
        QByteArray target; // as sent
        QString path;      // decoded
        QUrlQuery query;   // decoded with form rules ('+' is a blank)
        QPointer<QTcpSocket> socket;
    };

    // Reads one request from the bytes a connection has delivered so far, within the limits. It knows
    // nothing of sockets, so any sequence of bytes can be tried on it; the server feeds it what each
    // connection sends and acts on what it decides.
    struct RequestReader
    {
        enum class Status { NeedMore, Complete, Refused };
        struct Progress
        {
            Status status = Status::NeedMore;
            int refusal = 0; // the answer's status code when refused
            QByteArray reason;
        };

        // Bytes received and not read yet; the caller appends, consume() takes what it reads.
        QByteArray buffer;
        bool haveRequestLine = false;
        qsizetype headerBytes = 0;
        int headerCount = 0;
        // Filled in as the request line is read; complete once consume() says Complete (socket unset).
        Request request;

        Progress consume(const Limits &limits);
    };

    enum class Outcome { Request, Closed, TimedOut };

    struct Next
    {
        Outcome outcome = Outcome::Closed;
        Request request;
    };

    explicit LoopbackServer(QObject *parent = nullptr);
    explicit LoopbackServer(const Limits &limits, QObject *parent = nullptr);
    ~LoopbackServer() override;

    // Binds 127.0.0.1:port and [::1]:port, every address "localhost" may stand for, so no other
    // program can take the browser's redirect on the one left free. False with errorString() when
    // either is held by someone else; a machine without IPv6 on loopback listens on 127.0.0.1 alone.
    bool listen(quint16 port);
    QString errorString() const { return m_error.isEmpty() ? m_server.errorString() : m_error; }
    // Whether [::1] is listened on too.
    bool listensOnIPv6() const { return m_server6.isListening(); }
    QString address() const;
    quint16 port() const { return m_server.serverPort(); }

    // Stops listening and drops every connection, answered or not. A next() waiting then ends with
    // Closed (from the event loop, never inside this call).
    void close();
    bool isClosed() const { return m_closed; }

    // The next complete request in arrival order; TimedOut when none arrives within the limit. One
    // caller at a time.
    QCoro::Task<Next> next(std::chrono::milliseconds limit);

    // Sends a complete answer and closes the connection once it has been written.
    static void answer(const Request &request, int status, const QByteArray &reason, const QByteArray &contentType,
                       const QByteArray &body);

    // Connections whose request is still being read.
    int readingConnections() const { return static_cast<int>(m_reading.size()); }

private:
    // Suspends next() until a request is queued, the server closes or the limit passes.
    struct Wait
    {
        LoopbackServer *server;
        std::chrono::milliseconds limit;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept {}
    };
    void wake();

    struct Reading
    {
        RequestReader reader;
        QTimer *deadline = nullptr;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    // Parses what has arrived; false when the connection was turned away.
    bool consume(QTcpSocket *socket, Reading &reading);
    void refuse(QTcpSocket *socket, int status, const QByteArray &reason);
    void forget(QTcpSocket *socket);

    Limits m_limits;
    QTcpServer m_server;
    QTcpServer m_server6;
    QString m_error;
    QHash<QTcpSocket *, Reading> m_reading;
    QList<QTcpSocket *> m_readingOrder; // oldest first
    QList<QPointer<QTcpSocket>> m_sockets;
    QList<Request> m_queue;
    bool m_closed = false;
    std::coroutine_handle<> m_waiter;
    QTimer m_waitLimit;
};

// Owns one attempt's server. The server may be the sender of the signal that resumed its owner, so
// letting it go closes it at once (the port is free again) and deletes it from the event loop.
struct LoopbackServerRelease
{
    void operator()(LoopbackServer *server) const
    {
        if (!server)
            return;
        server->close();
        server->deleteLater();
    }
};
using OwnedLoopbackServer = std::unique_ptr<LoopbackServer, LoopbackServerRelease>;
