#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

// A tiny HTTP/1.1 server on 127.0.0.1 that records each request and answers with a fixed status.
// Enough for the webhook posts; the GraphQL backend has its own emulator.
class TestHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit TestHttpServer(QObject *parent = nullptr);

    QUrl url(const QString &path) const;
    void setStatus(int status) { m_status = status; }
    // Body (sent as application/json) of every answer.
    void setBody(const QByteArray &body) { m_body = body; }
    // One more header line in every answer (a Location, say).
    void setHeader(const QByteArray &name, const QByteArray &value) { m_headers.insert(name, value); }
    // Accept requests but never answer them.
    void setSilent(bool silent) { m_silent = silent; }
    // Answer each request only after this many milliseconds.
    void setAnswerDelay(int ms) { m_answerDelayMs = ms; }
    // Answer 200 with headers that promise a long body, then send it one byte per interval and never
    // finish, as a stuck server does.
    void setTrickle(int intervalMs) { m_trickleMs = intervalMs; }
    // Answer 200 and send body bytes as fast as the connection takes them, never ending.
    void setEndlessBody(bool endless) { m_endless = endless; }
    // Set-Cookie values added to each answer, asked for anew every time (a server that adds cookies on
    // every answer, say). The values go out as given, control characters included.
    void setCookieSource(std::function<QList<QByteArray>()> source) { m_cookieSource = std::move(source); }

    const QList<Request> &requests() const { return m_requests; }

Q_SIGNALS:
    void requestReceived();

private:
    void onConnection();

    QTcpServer m_server;
    QList<Request> m_requests;
    int m_status = 204;
    QByteArray m_body;
    QHash<QByteArray, QByteArray> m_headers;
    bool m_silent = false;
    int m_answerDelayMs = 0;
    int m_trickleMs = 0;
    bool m_endless = false;
    std::function<QList<QByteArray>()> m_cookieSource;
};
