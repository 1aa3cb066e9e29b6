/*
 * Checks an address and hands it to a backend, either the installed one or a built-in browser
 * backend. openUrl() builds on tryOpen() and adds only the failure report.
 */
#include "urlopener.h"

#include "core/apperror.h"
#include "core/platform/nativewindow.h"
#include "core/zone.h"

#include <QDesktopServices>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {
UrlOpener::Backend *g_backend = nullptr;
} // namespace

bool UrlOpener::Backend::canOpen(const QUrl &url) const
{
    return url.isValid() && (url.scheme() == u"https"_s || url.scheme() == u"http"_s || url.scheme() == u"mailto"_s);
}

bool UrlOpener::Backend::open(const QUrl &url)
{
    NativeWindow::letNextProgramForward();
    // Splitting honours quotes and yields program and arguments: "viewer --new" starts viewer with
    // --new and then the address. An unset or blank variable gives an empty list and leads to the
    // desktop's default.
    QStringList command = QProcess::splitCommand(qEnvironmentVariable("BROWSER"));
    if (command.isEmpty())
        return QDesktopServices::openUrl(url);
    const QString program = command.takeFirst();
    command.append(url.toString(QUrl::FullyEncoded));
    return QProcess::startDetached(program, command);
}

UrlOpener *UrlOpener::instance()
{
    static UrlOpener *opener = new UrlOpener;
    return opener;
}

UrlOpener *UrlOpener::create(QQmlEngine *, QJSEngine *)
{
    UrlOpener *opener = instance();
    QJSEngine::setObjectOwnership(opener, QJSEngine::CppOwnership);
    return opener;
}

void UrlOpener::setBackend(Backend *backend)
{
    // Only the pointer is kept, so the caller must keep the backend alive while it is installed.
    g_backend = backend;
}

QString UrlOpener::makerPage(const QString &path)
{
    QString site = QStringLiteral(ORVO_MAKER_SITE);
    // Strips all trailing slashes, so a path with its own leading slash joins with exactly one.
    while (site.endsWith(u'/'))
        site.chop(1);
    return site + path;
}

void UrlOpener::openUrl(const QString &address)
{
    if (!tryOpen(address))
        Zone::handle(std::make_exception_ptr(AppError(u"Não foi possível abrir "_s + address)));
}

bool UrlOpener::tryOpen(const QString &address)
{
    static Backend browser;
    Backend &backend = g_backend ? *g_backend : browser;
    // Strict parsing leaves a malformed address invalid, which the default canOpen() rejects
    // before open() is reached.
    const QUrl url(address, QUrl::StrictMode);
    return backend.canOpen(url) && backend.open(url);
}
