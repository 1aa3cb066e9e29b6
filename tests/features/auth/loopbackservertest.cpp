/*
 * Sends raw bytes to the loopback HTTP server and checks what it hands out, what it refuses by
 * itself and which addresses it holds. A client is either a coroutine that sends a request and
 * collects the answer, or a socket that stops halfway through a request. The usual path is
 * listen(), a client task, next() to take the request, answer(), and only then the client's
 * result. The remaining tests cover time limits, the cap on unfinished connections and closing
 * during a wait.
 */
#include "features/auth/loopbackserver.h"

#include "awaittask.h"
#include "rawhttp.h"
#include "testenvironment.h"

#include <QCoroAbstractSocket>
#include <QCoroSignal>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using RawHttp::exchange;
using RawHttp::statusLine;

// A connection that sends part of a request line and then nothing more.
std::unique_ptr<QTcpSocket> halfOpen(quint16 port)
{
    // The caller owns the socket and has to keep it: destroying it would close the connection and
    // end the half-open state.
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    // The blocking wait needs no running event loop, since the operating system completes the
    // connection before the server accepts it. A failure is not reported here; the callers notice
    // it in their connection counts.
    if (socket->waitForConnected(5000))
        socket->write("GET /?code=");
    // Pushes the bytes out now instead of waiting for the event loop.
    socket->flush();
    return socket;
}

} // namespace

// Each test makes its own server, mostly on port 0, where the system picks a free port. The tests
// therefore share no state and do not clash over a fixed port.
class LoopbackServerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bindsTheLoopbackAddressOnly()
    {
        LoopbackServer server;
        QVERIFY(server.listen(0));
        QCOMPARE(server.address(), u"127.0.0.1"_s);
        LoopbackServer second;
        // A port already in use must make listen() return false with a reason, not share the port
        // or move to another.
        QVERIFY(!second.listen(server.port()));
        QVERIFY(!second.errorString().isEmpty());
    }

    void requests_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("refusal"); // empty: the request is handed out
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("scope");

        // Ends with the empty line that closes the headers, so a row only has to put its request
        // line in front.
        const QByteArray host = "Host: localhost:8080\r\nUser-Agent: test\r\n\r\n";
        // Covers both kinds of decoding: %2F in the code becomes a slash, and the plus in the
        // scope becomes a space. QUrlQuery leaves a plus as it is, so the server has to see to
        // that.
        QTest::newRow("redirect") << "GET /?state=s1&code=4%2F0AbC-d&scope=email+profile HTTP/1.1\r\n" + host
                                  << QByteArray() << u"/"_s << u"4/0AbC-d"_s << u"email profile"_s;
        // The server does not judge paths. The icon request is handed out like any other, and the
        // caller decides on the answer.
        QTest::newRow("favicon") << "GET /favicon.ico HTTP/1.1\r\n" + host << QByteArray() << u"/favicon.ico"_s
                                 << QString() << QString();
        // Lines may end in a bare line feed, and a request without any headers is complete.
        QTest::newRow("bare line feeds, HTTP/1.0") << QByteArray("GET /callback?code=abc HTTP/1.0\n\n") << QByteArray()
                                                   << u"/callback"_s << u"abc"_s << QString();
        // The length is given because the data contains zero bytes; without it the array would end
        // after the first four.
        QTest::newRow("TLS hello") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)
                                   << QByteArray("HTTP/1.1 400 Bad Request") << QString() << QString() << QString();
        QTest::newRow("text that is not HTTP")
            << QByteArray("hello there\r\n\r\n") << QByteArray("HTTP/1.1 400 Bad Request") << QString() << QString()
            << QString();
        QTest::newRow("oversized request line")
            << "GET /?code=" + QByteArray(9000, 'a') + " HTTP/1.1\r\n" + host << QByteArray("HTTP/1.1 414 URI Too Long")
            << QString() << QString() << QString();
        // The limit has to apply while the line is still arriving. A server that waited for the
        // line break would keep collecting bytes and never send the 414.
        QTest::newRow("oversized request line, no line break")
            << "GET /?code=" + QByteArray(9000, 'a') << QByteArray("HTTP/1.1 414 URI Too Long") << QString()
            << QString() << QString();
        // Seventy short lines come to 1110 bytes, far below the 17000 of the oversized header, so
        // this row is about the number of headers and not their size.
        QByteArray manyHeaders = "GET /?code=a HTTP/1.1\r\n";
        for (int i = 0; i < 70; ++i)
            manyHeaders += "X-Header-" + QByteArray::number(i) + ": v\r\n";
        QTest::newRow("too many headers")
            << manyHeaders + "\r\n"
            << QByteArray("HTTP/1.1 431 Request Header Fields Too Large") << QString() << QString() << QString();
        QTest::newRow("oversized header")
            << "GET /?code=a HTTP/1.1\r\nCookie: " + QByteArray(17000, 'c') + "\r\n\r\n"
            << QByteArray("HTTP/1.1 431 Request Header Fields Too Large") << QString() << QString() << QString();
        QTest::newRow("header without colon")
            << QByteArray("GET /?code=a HTTP/1.1\r\nnonsense\r\n\r\n") << QByteArray("HTTP/1.1 400 Bad Request")
            << QString() << QString() << QString();
        // The request is well formed, so it gets 405 for its method and not the 400 of the
        // malformed rows.
        QTest::newRow("POST") << "POST /?code=a HTTP/1.1\r\n" + host << QByteArray("HTTP/1.1 405 Method Not Allowed")
                              << QString() << QString() << QString();
        QTest::newRow("unknown version") << "GET /?code=a HTTP/9\r\n" + host << QByteArray("HTTP/1.1 400 Bad Request")
                                         << QString() << QString() << QString();
        // Only a target that begins with a path is accepted, even though the absolute form is
        // valid HTTP for proxies.
        QTest::newRow("absolute target") << "GET http://evil/?code=a HTTP/1.1\r\n" + host
                                         << QByteArray("HTTP/1.1 400 Bad Request") << QString() << QString()
                                         << QString();
    }

    void requests()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, refusal);
        QFETCH(QString, path);
        QFETCH(QString, code);
        QFETCH(QString, scope);

        LoopbackServer server;
        QVERIFY(server.listen(0));
        // The task starts on creation and is kept for later. Awaiting it here would hang for an
        // accepted request, because the client gets its answer only after the test has called
        // answer().
        QCoro::Task<QByteArray> client = exchange(server.port(), bytes);
        if (!refusal.isEmpty()) {
            // The server writes a refusal by itself, so here the client can be awaited first,
            // without next() or answer().
            QCOMPARE(statusLine(awaitTask(std::move(client))), refusal);
            // A refused connection is never handed out as a request.
            QCOMPARE(awaitTask(server.next(50ms)).outcome, LoopbackServer::Outcome::TimedOut);
            return;
        }
        const LoopbackServer::Next next = awaitTask(server.next(5s));
        QCOMPARE(next.outcome, LoopbackServer::Outcome::Request);
        QCOMPARE(next.request.path, path);
        QCOMPARE(next.request.query.queryItemValue(u"code"_s, QUrl::FullyDecoded), code);
        QCOMPARE(next.request.query.queryItemValue(u"scope"_s, QUrl::FullyDecoded), scope);
        LoopbackServer::answer(next.request, 200, "OK", "text/html; charset=utf-8", "<p>pronto</p>");
        const QByteArray answer = awaitTask(std::move(client));
        QCOMPARE(statusLine(answer), QByteArray("HTTP/1.1 200 OK"));
        // The line breaks on both sides make this match one whole header line and not part of
        // another.
        QVERIFY(answer.contains("\r\ncontent-type: text/html; charset=utf-8\r\n"));
        // The body "<p>pronto</p>" has 3 + 6 + 4 = 13 bytes.
        QVERIFY(answer.contains("\r\ncontent-length: 13\r\n"));
        // The body must follow the empty line directly and be the last thing sent.
        QVERIFY(answer.endsWith("\r\n\r\n<p>pronto</p>"));
    }

    // "localhost" is [::1] as much as 127.0.0.1, and a browser may try [::1] first: the redirect with
    // the code reaches us on either, and an attempt whose [::1] side another program holds fails
    // instead of leaving the code to them.
    void bothLoopbackAddressesAreOurs()
    {
        QTcpServer probe;
        // Takes a free port on [::1] and holds it. Failing to do so means there is no IPv6 to
        // test, not that the server is wrong.
        if (!probe.listen(QHostAddress(QHostAddress::LocalHostIPv6), 0))
            QSKIP("this machine has no IPv6 on loopback");
        const quint16 held = probe.serverPort();

        LoopbackServer refused;
        // The IPv4 side of this port may well be free, but having only one side is not good
        // enough.
        QVERIFY(!refused.listen(held));
        QVERIFY(!refused.errorString().isEmpty());
        QTcpServer ipv4; // the IPv4 side was let go again
        QVERIFY(ipv4.listen(QHostAddress(QHostAddress::LocalHost), held));
        ipv4.close();
        // Both sides are free again before the second half, where the server has to take the two
        // of them itself.
        probe.close();

        LoopbackServer server;
        QVERIFY(server.listen(0));
        QVERIFY(server.listensOnIPv6());
        QTcpServer intruder;
        // While the server runs, another program must not be able to take the [::1] side of its
        // port.
        QVERIFY(!intruder.listen(QHostAddress(QHostAddress::LocalHostIPv6), server.port()));
        QCoro::Task<QByteArray> sent = exchange(QHostAddress(QHostAddress::LocalHostIPv6), server.port(),
                                                "GET /?code=abc&state=s HTTP/1.1\r\nHost: localhost:8080\r\n\r\n");
        const LoopbackServer::Next next = awaitTask(server.next(5s));
        QCOMPARE(next.outcome, LoopbackServer::Outcome::Request);
        QCOMPARE(next.request.query.queryItemValue(u"code"_s), u"abc"_s);
        LoopbackServer::answer(next.request, 200, "OK", "text/plain", "ok");
        QCOMPARE(statusLine(awaitTask(std::move(sent))), QByteArray("HTTP/1.1 200 OK"));
    }

    // Whatever another program listens on that covers 127.0.0.1 or [::1] (either address itself, or
    // every address) would receive connections meant for "localhost": listening fails, and the side
    // that was free is let go again.
    void anAddressHeldByAnotherProgram_data()
    {
        QTest::addColumn<QHostAddress>("held");
        QTest::addColumn<bool>("needsIPv6");
        QTest::newRow("127.0.0.1") << QHostAddress(QHostAddress::LocalHost) << false;
        QTest::newRow("[::1]") << QHostAddress(QHostAddress::LocalHostIPv6) << true;
        QTest::newRow("every IPv4 address") << QHostAddress(QHostAddress::AnyIPv4) << false;
        QTest::newRow("every IPv6 address") << QHostAddress(QHostAddress::AnyIPv6) << true;
        // Needs no IPv6, because on a machine without it Qt falls back to listening on every IPv4
        // address.
        QTest::newRow("every address") << QHostAddress(QHostAddress::Any) << false;
    }

    void anAddressHeldByAnotherProgram()
    {
        QFETCH(QHostAddress, held);
        QFETCH(bool, needsIPv6);
        QTcpServer ipv6Probe;
        // The result is used twice: to skip the IPv6 rows, and at the end to decide whether the
        // [::1] side can be checked.
        const bool ipv6 = ipv6Probe.listen(QHostAddress(QHostAddress::LocalHostIPv6), 0);
        // Closed before the holder starts, so that the holder alone occupies an address during the
        // test.
        ipv6Probe.close();
        if (needsIPv6 && !ipv6)
            QSKIP("this machine has no IPv6 on loopback");
        QTcpServer holder;
        QVERIFY(holder.listen(held, 0));
        const quint16 port = holder.serverPort();

        LoopbackServer server;
        QVERIFY(!server.listen(port));
        QVERIFY(!server.errorString().isEmpty());
        // A failed listen() must not leave the server claiming an IPv6 side it has given up.
        QVERIFY(!server.listensOnIPv6());
        // The holder has to go first; otherwise the checks below would fail because of its port
        // and say nothing about the server.
        holder.close();
        // Nothing of ours stays on the port.
        QTcpServer ipv4;
        QVERIFY2(ipv4.listen(QHostAddress(QHostAddress::LocalHost), port), qPrintable(ipv4.errorString()));
        QTcpServer ipv6Side;
        // Without IPv6 the left side is true and no attempt to listen is made.
        QVERIFY2(!ipv6 || ipv6Side.listen(QHostAddress(QHostAddress::LocalHostIPv6), port),
                 qPrintable(ipv6Side.errorString()));
    }

    void requestsAreHandedOutInArrivalOrder()
    {
        LoopbackServer server;
        QVERIFY(server.listen(0));
        QCoro::Task<QByteArray> first = exchange(server.port(), "GET /favicon.ico HTTP/1.1\r\n\r\n");
        QTRY_COMPARE(server.readingConnections(), 0);
        QCoro::Task<QByteArray> second = exchange(server.port(), "GET /?code=x HTTP/1.1\r\n\r\n");
        const LoopbackServer::Next a = awaitTask(server.next(5s));
        // The second request is handed out while the first is still unanswered, so one slow answer
        // does not hold up the queue.
        const LoopbackServer::Next b = awaitTask(server.next(5s));
        QCOMPARE(a.request.path, u"/favicon.ico"_s);
        QCOMPARE(b.request.path, u"/"_s);
        // Different statuses show that each answer goes to its own client: the icon request must
        // get the 404 and the other the 200.
        LoopbackServer::answer(a.request, 404, "Not Found", "text/plain; charset=utf-8", "Not Found");
        LoopbackServer::answer(b.request, 200, "OK", "text/plain", "ok");
        QCOMPARE(statusLine(awaitTask(std::move(first))), QByteArray("HTTP/1.1 404 Not Found"));
        QCOMPARE(statusLine(awaitTask(std::move(second))), QByteArray("HTTP/1.1 200 OK"));
    }

    void halfOpenConnectionsNeitherStallNorStay()
    {
        LoopbackServer::Limits limits;
        // Short enough to see the connections expire within the test, while the limit of three is
        // reached with five sockets.
        limits.requestTime = 300ms;
        limits.connections = 3;
        LoopbackServer server(limits);
        QVERIFY(server.listen(0));
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 5; ++i)
            idle.push_back(halfOpen(server.port()));
        // Only the newest three are kept; the real request still gets through at once.
        QTRY_COMPARE(server.readingConnections(), 3);
        // Sockets 0 and 1 are the oldest of the five and have to make way: 5 - 3 = 2. Dropping the
        // newest instead would let idle connections shut out a real request.
        QTRY_COMPARE(idle.at(0)->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(idle.at(1)->state(), QAbstractSocket::UnconnectedState);
        QCoro::Task<QByteArray> client = exchange(server.port(), "GET /?code=real HTTP/1.1\r\n\r\n");
        const LoopbackServer::Next next = awaitTask(server.next(5s));
        QCOMPARE(next.request.query.queryItemValue(u"code"_s), u"real"_s);
        LoopbackServer::answer(next.request, 200, "OK", "text/plain", "ok");
        QCOMPARE(statusLine(awaitTask(std::move(client))), QByteArray("HTTP/1.1 200 OK"));
        // The rest run out of time.
        for (const auto &socket : idle)
            QTRY_COMPARE(socket->state(), QAbstractSocket::UnconnectedState);
        // Neither the expired connections nor the answered one may still count against the limit.
        QCOMPARE(server.readingConnections(), 0);
    }

    void closeEndsTheWaitAndFreesThePort()
    {
        auto server = std::make_unique<LoopbackServer>();
        QVERIFY(server->listen(0));
        const quint16 port = server->port();
        auto idle = halfOpen(port);
        // Waits until the server has taken the connection, so that close() really has one to end.
        QTRY_COMPARE(server->readingConnections(), 1);
        // The wait is under way before close() is called. Its 30 s limit is long enough that an
        // early end can only come from closing.
        QCoro::Task<LoopbackServer::Next> waiting = server->next(30s);
        server->close();
        QVERIFY(server->isClosed());
        // Closed and TimedOut are separate outcomes, so a caller can tell a deliberate end from a
        // wait that ran out.
        QCOMPARE(awaitTask(std::move(waiting)).outcome, LoopbackServer::Outcome::Closed);
        QTRY_COMPARE(idle->state(), QAbstractSocket::UnconnectedState);
        LoopbackServer next;
        // The old server object still exists at this point, so it is close() that must free the
        // port, not the destructor.
        QVERIFY(next.listen(port));
    }

    void waitEndsAtTheTimeLimit()
    {
        LoopbackServer server;
        QVERIFY(server.listen(0));
        // No client connects at all; the wait must end through its own timer.
        QCOMPARE(awaitTask(server.next(100ms)).outcome, LoopbackServer::Outcome::TimedOut);
    }
};

// Builds a program of its own with a console-only application object, whose event loop the sockets
// and coroutines depend on.
QTEST_GUILESS_MAIN(LoopbackServerTest)
#include "loopbackservertest.moc"
