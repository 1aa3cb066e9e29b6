#pragma once

#include "rawhttp.h"
#include "ui/urlopener.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

// Plays the browser: goes to the consent address it is given, takes the redirect the consent page
// answers with, bends it the way a row asks, and delivers it to the loopback port (after some junk,
// when asked). Everything the loopback server answered is kept.
class FakeBrowser : public UrlOpener::Backend
{
public:
    enum Mode { Follow, Nothing, CannotOpen };
    Mode mode = Follow;
    quint16 port = 0;
    QList<QByteArray> before; // raw requests sent ahead of the redirect
    std::function<void(QUrlQuery &)> bend = [](QUrlQuery &) {};
    int junkConnections = 0; // a flood of junk ahead of everything
    // Runs as the program asks for the consent page, before anything is sent anywhere.
    std::function<void(const QUrl &)> atOpen = [](const QUrl &) {};

    QList<QUrl> opened;
    QList<QByteArray> answers; // one per request sent, the redirect's last
    bool done = false;

    bool canOpen(const QUrl &url) const override { return url.isValid(); }
    bool open(const QUrl &url) override;

    QCoro::Task<> browse(QUrl url);

    // Junk of every kind on the port, in waves: bytes that are not HTTP, requests too long, and
    // connections that start a request and then say nothing.
    QCoro::Task<> flood();
};
