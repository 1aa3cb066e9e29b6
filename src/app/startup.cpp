#include "startup.h"

#include "core/apperror.h"
#include "core/config/environment.h"
#include "core/diagnostics/devlog.h"
#include "core/diagnostics/locallog.h"
#include "core/diagnostics/webhookreporter.h"
#include "core/platform/nativewindow.h"
#include "core/platform/platformfacts.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "core/zone.h"
#include "features/checkin/offlinesender.h"
#include "features/participants/panel/busyaccessible.h"
#include "ui/assets.h"
#include "ui/focusvisibility.h"
#include "ui/secretfieldaccessible.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

constexpr int MinimumWidth = 800;
constexpr int MinimumHeight = 600;

// Tells a null string, printed as the word null, from an empty one, which stays empty: a QML error
// without a valid address has a null context and prints null.
QString orNull(const QString &text)
{
    return text.isNull() ? u"null"_s : text;
}

} // namespace

StartFacts StartFacts::gather()
{
    const PlatformFacts &platform = PlatformFacts::instance();
    StartFacts facts;
    facts.version = platform.applicationVersion();
    facts.buildNumber = platform.buildNumber();
    facts.hostName = platform.hostName();

    facts.osUser = platform.environmentVariable("USERNAME");
    // Only a null result moves on to the next source; an empty but non-null name is kept.
    if (facts.osUser.isNull())
        facts.osUser = platform.environmentVariable("USER");
    if (facts.osUser.isNull())
        facts.osUser = u"Desconhecido"_s;

    const QStringList addresses = platform.ipv4InterfaceAddresses();
    facts.localIp = addresses.isEmpty() || addresses.first().isEmpty() ? u"Desconhecido"_s : addresses.first();

    facts.osVersion = platform.osVersion();
    const QString runtime = platform.runtimeVersion();
    const qsizetype space = runtime.indexOf(u' ');
    // The runtime text is cut at its first space: "x64 abc" gives "x64", and a text without a
    // space is taken whole.
    facts.architecture = space < 0 ? runtime : runtime.left(space);
    facts.processors = platform.processorCount();
    // Written as the system writes paths: backslashes on Windows.
    facts.executable = QDir::toNativeSeparators(platform.executablePath());
    // An exception from the preferences leaves gather() here; run() then logs it and starts
    // without a notice.
    facts.storedEmail = PreferencesStore::instance().value(PreferenceKeys::Email, QString());
    facts.dateTime = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    return facts;
}

QString Startup::startNoticeTitle()
{
    return u" Check-in Desktop Iniciado"_s;
}

QString Startup::startNoticeMessage(const StartFacts &facts)
{
    const QString indent(18, u' ');
    const QString autoLogin =
        facts.storedEmail.isEmpty() ? u"Não (Requer Login)"_s : u"Sim ("_s + facts.storedEmail + u')';
    const QStringList lines = {
        u"**Versão do App:** "_s + facts.version + u'+' + facts.buildNumber,
        u"**Ambiente:** PRODUÇÃO"_s,
        u"**Terminal:** "_s + facts.hostName,
        u"**Usuário SO:** "_s + facts.osUser,
        u"**IP Local:** "_s + facts.localIp,
        u"**Sistema Operacional:** windows ("_s + facts.osVersion + u')',
        u"**Arquitetura:** "_s + facts.architecture,
        u"**Processadores:** "_s + QString::number(facts.processors),
        u"**Executável:** "_s + facts.executable,
        u"**Login Automático:** "_s + autoLogin,
        u"**Data/Hora:** "_s + facts.dateTime,
    };
    QString message;
    for (const QString &line : lines) {
        if (!message.isEmpty())
            message += u'\n';
        message += indent + line;
    }
    // The text ends in a line break and a bare indent, so its last line holds 18 spaces only.
    return message + u'\n' + indent;
}

void Startup::frameworkErrorHook(const QString &error, const QString &context, const QString &stack)
{
    qWarning().noquote() << error << context;
    const QString indent(12, u' ');
    const QString message = indent + u"**Erro:** "_s + orNull(error) + u'\n' + indent + u"**Contexto:** "_s
        + orNull(context) + u"\n\n"_s + indent + u"**Stack Trace:**\n"_s + indent + orNull(stack) + u'\n' + indent;
    WebhookReporter::reportDetached(u"QT ERROR: Erro de Interface/Framework"_s, message, LogType::Error);
}

void Startup::frameworkErrorHook(const QList<QQmlError> &errors)
{
    // One report goes out for each error in the list, with a context such as
    // "qrc:/Orvo/Main.qml:12:5" (address, line, column).
    for (const QQmlError &error : errors) {
        const QString context = error.url().isValid()
            ? error.url().toString() + u':' + QString::number(error.line()) + u':' + QString::number(error.column())
            : QString();
        frameworkErrorHook(error.description(), context, QString());
    }
}

void Startup::zoneErrorHook(std::exception_ptr error, const QString &stack)
{
    const QString text = describeException(error);
    DevLog::write(u"Erro fatal capturado na Zone: "_s + text);
    const QString indent(14, u' ');
    const QString message = indent + u"**Erro:** "_s + text + u'\n' + indent + u"\n"_s + indent
        + u"**Stack Trace:**\n"_s + indent + orNull(stack) + u'\n' + indent;
    WebhookReporter::reportDetached(u"CRASH: Erro Fatal (C++ Zone)"_s, message, LogType::Error);
}

void Startup::setUpWindow(QQuickWindow *window)
{
    // run() passes the result of a cast, which is null when the root object is not a window;
    // start-up then goes on without placing anything.
    if (!window)
        return;
    window->setFlags(NativeWindow::mainWindowFlags(window->flags()));
    window->setMinimumSize(QSize(MinimumWidth, MinimumHeight));
    window->resize(MinimumWidth, MinimumHeight);
    if (QScreen *screen = window->screen()) {
        const QRect available = screen->availableGeometry();
        // Half the window's size is taken from the centre of the free screen area: at 800 x 600, a
        // centre of (960, 520) puts the top left corner at (560, 220).
        window->setPosition(available.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->showMaximized();
}

void Startup::bringForward(const QQmlApplicationEngine &engine)
{
    const auto roots = engine.rootObjects();
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (!window)
        return;
    // Back as it was left, maximised or not. Taking the minimised state off in one step would drop
    // the maximised one with it under X11 (the old states go before the new ones are set), and showing
    // a visible window again would too.
    const Qt::WindowStates states = window->windowStates();
    if (states & Qt::WindowMinimized) {
        window->setWindowStates(Qt::WindowNoState);
        window->setWindowStates(states & ~Qt::WindowMinimized);
    }
    if (!window->isVisible())
        window->show();
    NativeWindow::bringToFront(window);
}

std::unique_ptr<QQmlApplicationEngine> Startup::runRoot()
{
    Assets::loadFonts();
    // Before any window: a reader asks for a field's interface once and keeps it.
    SecretFieldAccessibility::install();
    BusyButtonAccessibility::install();
    // Watching the keys from the first one: a ring asks only once something has the focus, after
    // the key that gave it.
    FocusVisibility::instance();
    // Our mark for the task bar and the window switcher (the title bar draws its own).
    QGuiApplication::setWindowIcon(QIcon(Assets::dir() + u"/images/orvo-mark.svg"_s));
    static const bool styled = [] {
        QQuickStyle::setStyle(u"Basic"_s);
        return true;
    }();
    Q_UNUSED(styled);
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->setOutputWarningsToStandardError(false);
    // Every module of ours sits at qrc:/Orvo/<module>/ beside its qmldir.
    engine->addImportPath(u"qrc:/"_s);
    QObject::connect(engine.get(), &QQmlEngine::warnings, engine.get(),
                     [](const QList<QQmlError> &errors) { frameworkErrorHook(errors); });
    engine->load(QUrl(u"qrc:/Orvo/Main.qml"_s));
    return engine;
}

int Startup::exitAfterFailedStart()
{
    // Nothing else runs the event loop any more: without this wait the crash report would never leave.
    WebhookReporter::waitForPending(FailedStartGrace);
    return 1;
}

std::unique_ptr<QQmlApplicationEngine> Startup::run()
{
    // Step 1 (the framework hook) is wired into the engine by runRoot(); step 2 is the zone.
    Zone::setHandler(&Startup::zoneErrorHook);
    try {
        Environment::instance().load(Assets::dir());
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

        try {
            const StartFacts facts = StartFacts::gather();
            Zone::detach([](QString title, QString message) -> QCoro::Task<> {
                try {
                    co_await WebhookReporter::report(std::move(title), std::move(message), LogType::Info);
                } catch (...) {
                    DevLog::write(u"Falha ao enviar aviso de início: "_s + describeException(std::current_exception()));
                }
            }(startNoticeTitle(), startNoticeMessage(facts)));
        } catch (...) {
            DevLog::write(u"Erro ao coletar infos para log de início: "_s
                          + describeException(std::current_exception()));
        }

        // Check-ins taken while the backend was out of reach go out as soon as it answers again,
        // whichever screen is shown.
        OfflineSender::instance().start();

        auto engine = runRoot();
        const auto roots = engine->rootObjects();
        if (roots.isEmpty())
            throw AppError(u"A tela principal não pôde ser criada."_s);
        setUpWindow(qobject_cast<QQuickWindow *>(roots.first()));
        return engine;
    } catch (...) {
        Zone::handle(std::current_exception());
        return nullptr;
    }
}
