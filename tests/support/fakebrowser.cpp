/*
 * Plays the browser's side of a sign-in over real connections. open() notes the address and, in
 * Follow mode, detaches browse() without waiting for it; that coroutine sends the junk, the extra
 * requests and the redirect strictly in turn and sets `done` last. It works on the object's own
 * fields, so the object must outlive it.
 */
#include "fakebrowser.h"

#include "core/zone.h"

#include <QCoroAbstractSocket>
#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <vector>

using namespace std::chrono_literals;
using RawHttp::exchange;

bool FakeBrowser::open(const QUrl &url)
{
    opened.append(url);
    atOpen(url);
    if (mode == CannotOpen)
        return false;
    if (mode == Follow)
        Zone::detach(browse(url));
    return true;
}

QCoro::Task<> FakeBrowser::browse(QUrl url)
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // Followed automatically, the redirect would reach the server before its query could be bent.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = co_await network.get(request);
    const QUrl location(QString::fromUtf8(reply->rawHeader("location")));
    reply->deleteLater();
    co_await flood();
    for (const QByteArray &raw : std::as_const(before))
        answers.append(co_await exchange(port, raw));
    // Only the query of the redirect is used; the request goes to `port` whatever address the
    // redirect names.
    QUrlQuery query(location);
    bend(query);
    const QByteArray target = "/?" + query.toString(QUrl::FullyEncoded).toUtf8();
    answers.append(co_await exchange(port, "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    done = true;
}

QCoro::Task<> FakeBrowser::flood()
{
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < junkConnections; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        switch (i % 4) {
        case 0:
            socket->write(QByteArray("\x16\x03\x01\x00\xff", 5));
            break;
        case 1:
            socket->write("GET /?code=" + QByteArray(10000, 'j'));
            break;
        case 2:
            socket->write("GET /?code=half");
            break;
        default:
            break; // connected, silent
        }
        sockets.push_back(std::move(socket));
        // With 250 connections this waits after 100 and 200, and the last 50 get only the pause
        // below. The sockets stay open until flood() returns.
        if (sockets.size() % 100 == 0) {
            for (const auto &s : sockets)
                if (s->state() != QAbstractSocket::ConnectedState && s->state() != QAbstractSocket::UnconnectedState)
                    co_await qCoro(*s).waitForConnected(5000);
        }
    }
    if (junkConnections > 0) {
        // Let the server see the last wave before the real redirect arrives.
        QTimer settle;
        settle.setSingleShot(true);
        settle.start(200ms);
        co_await settle;
    }
}
