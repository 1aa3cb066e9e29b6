#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QProcess;

// Runs the backend emulator (tools/backend-emulator/server.js) for one test: starts it on a free
// loopback port, and offers the control calls that tests use to pick a scenario, inject faults and read
// back what the program sent. The control calls block on a local event loop, so call them from the test
// body, not from inside a slot of the code under test.
class BackendEmulator : public QObject
{
    Q_OBJECT

public:
    explicit BackendEmulator(QObject *parent = nullptr);
    ~BackendEmulator() override;

    // Starts the emulator with the scenario ("demo", "empty", "google-denied", "big:N", ...) and waits
    // for the URL it prints. False (with errorString()) when node, the script or the start fails.
    bool start(const QString &scenario = QStringLiteral("demo"));
    void stop();
    bool isRunning() const;
    QString errorString() const { return m_error; }

    QUrl baseUrl() const { return m_baseUrl; }
    QUrl graphqlUrl() const;
    // The webhook sink: "aviso" and "erro" answer 204, "status200" answers 200, "notfound" 404.
    QUrl webhookUrl(const QString &name) const;

    // Control calls; each returns false or an empty value on failure, with errorString() set.
    bool reset(const QString &scenario = QStringLiteral("demo"));
    // kind: http500, delay, close, closeAfter, nonjson, dataAndErrors, cookieMinus0000, graphqlError,
    // empty, checkinCode, redirect, timeout, hugeBody, wrongTypes. extra carries "ms", "operation", "path",
    // "status", "message", "code", "errors", "location", "bytes", "streamed", "gzip".
    bool injectFault(const QString &kind, int count = 1, const QJsonObject &extra = {});
    bool clearFaults();
    // Requests received (oldest first), optionally only those of one GraphQL operation. Each entry has
    // method, path, headers (lower-case names, cookie included), body, json, operation, and the number
    // of the TCP connection it came on.
    QJsonArray requests(const QString &operation = {});
    bool clearRequests();
    // Webhook posts received: name, path, headers, body (parsed when JSON).
    QJsonArray webhooks();
    bool clearWebhooks();
    bool expireSessions();
    // Cuts the network between the program and /graphql, or brings it back (and with it ends any
    // request that "hang" held). mode: "drop" closes each connection at once, "hang" never answers,
    // "http503" answers a proxy's 503 page; requests turned away are neither carried out nor listed
    // in requests(). errorString() tells why a call failed.
    void setReachable(bool reachable, const QString &mode = QStringLiteral("drop"));
    // GraphQL requests turned away since the cut began (the last cut's count once back), or -1 on
    // failure.
    int refusedWhileCut();

    // Whether GraphQL answers go out gzip-compressed to a client that accepts it (on in "big").
    bool setCompression(bool gzip);
    // What /graphql carried since the last reset or clearTraffic(): requests, connections (the TCP
    // connections that carried them), answerBytes and answerBytesByOperation (as sent, compressed
    // when they were). Empty on failure.
    QJsonObject traffic();
    bool clearTraffic();

    // {scenario, baseUrl, graphqlUrl, accounts, fixtures, google} of the current scenario.
    QJsonObject fixtures();
    // One named identifier of the current scenario, such as "mainEvent" or "absentTicket".
    QString fixture(const QString &name);
    // One named account ("demo", "noAvatar", "nullLastName", "inactive", "doorman"): id, email, password.
    QJsonObject account(const QString &name);
    // The emulator's view of one participation (arrived_at, status, ...), or an empty object.
    QJsonObject participation(const QString &id);

private:
    // Sends one control request and answers its JSON body; ok tells whether it succeeded.
    QJsonValue call(const QByteArray &verb, const QString &path, const QJsonObject &body, bool *ok);
    bool callOk(const QByteArray &verb, const QString &path, const QJsonObject &body = {});

    QProcess *m_process = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QUrl m_baseUrl;
    QString m_error;
};
