#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHostAddress>

// Speaks raw bytes to a local HTTP server, for tests of servers that must cope with any input.
namespace RawHttp {

// Opens a connection to 127.0.0.1:port (or the given address), sends the bytes and collects the
// answer until the server closes the connection (at most 10 s); "no connection" when it cannot connect.
QCoro::Task<QByteArray> exchange(quint16 port, QByteArray bytes);
QCoro::Task<QByteArray> exchange(QHostAddress address, quint16 port, QByteArray bytes);

// The first line of an answer: "HTTP/1.1 404 Not Found".
QByteArray statusLine(const QByteArray &answer);

} // namespace RawHttp
