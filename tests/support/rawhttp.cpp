/*
 * Sends bytes unchanged over a TCP socket and gathers the reply in a coroutine, without
 * interpreting either as HTTP.
 */
#include "rawhttp.h"

#include <QCoroAbstractSocket>
#include <QCoroSignal>
#include <QHostAddress>
#include <QTcpSocket>

using namespace std::chrono_literals;

QCoro::Task<QByteArray> RawHttp::exchange(quint16 port, QByteArray bytes)
{
    return exchange(QHostAddress(QHostAddress::LocalHost), port, std::move(bytes));
}

QCoro::Task<QByteArray> RawHttp::exchange(QHostAddress address, quint16 port, QByteArray bytes)
{
    QTcpSocket socket;
    socket.connectToHost(address, port);
    if (!co_await qCoro(socket).waitForConnected(5000))
        co_return QByteArray("no connection");
    socket.write(bytes);
    // The server may have closed the connection already. Its disconnected signal would then be
    // past, and waiting for it would last the full 10 seconds.
    if (socket.state() == QAbstractSocket::ConnectedState)
        co_await qCoro(&socket, &QTcpSocket::disconnected, 10s);
    // After a timeout this returns whatever has arrived so far.
    co_return socket.readAll();
}

QByteArray RawHttp::statusLine(const QByteArray &answer)
{
    return answer.left(answer.indexOf("\r\n"));
}
