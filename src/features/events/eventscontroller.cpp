#include "eventscontroller.h"

#include "core/apperror.h"
#include "core/attempt.h"
#include "core/backend/backendreach.h"
#include "core/diagnostics/devlog.h"
#include "core/storage/keptanswer.h"
#include "core/storage/offlineswitch.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "core/zone.h"
#include "eventsearch.h"
#include "eventsrepository.h"
#include "features/auth/authrepository.h"
#include "greyscaleimageprovider.h"
#include "ui/navigator.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

EventsController::EventsController(QObject *parent) : QObject(parent) {}

void EventsController::classBegin()
{
    // qmlEngine gives null for a controller created outside QML. QML calls classBegin before it
    // sets the object's properties, so the providers are registered ahead of any load.
    if (QQmlEngine *engine = qmlEngine(this))
        registerEventImageProviders(*engine);
}

void EventsController::setScreen(QObject *screen)
{
    if (m_screen.setScreen(screen))
        Q_EMIT screenChanged();
}

QCoro::Task<> EventsController::load(QString filter)
{
    QPointer<EventsController> self(this);
    queueState(EventsLoading);
    QString userId;
    try {
        userId = PreferencesStore::instance().value(PreferenceKeys::IdUser, QString());
    } catch (...) {
        queueState(EventsError, {}, u"Falha ao carregar eventos: "_s + describeException(std::current_exception()));
        co_return;
    }
    if (!m_screen.shown())
        co_return;
    if (userId.isEmpty()) {
        DevLog::write(u"esta caindo aqui"_s);
        co_await endSession();
        co_return;
    }

    QCoro::Task<AuthRepository::SessionCheck> checking = AuthRepository::checkSession(userId);
    const AuthRepository::SessionCheck session = co_await std::move(checking);
    if (!self || !m_screen.shown())
        co_return;
    if (session == AuthRepository::SessionCheck::Rejected) {
        DevLog::write(u"Sessão inválida. Realizando logout..."_s);
        co_await endSession();
        co_return;
    }
    // A session that could not be checked stays: the events query below tells whether the backend
    // can be reached, and the next load checks the session again.

    const Attempt<EventsPage> page =
        co_await attempt(EventsRepository::fetchEvents(EventsRepository::variablesFor(filter == PastFilter)));
    if (!self)
        co_return;
    if (!page) {
        // Out of reach: the last answer of this filter, marked as such, so the door can still open
        // an event from its kept lists.
        if (BackendReach::instance().offline() && OfflineSwitch::on()) {
            if (std::optional<EventsPage> kept = keptEvents(userId, filter)) {
                DevLog::write(u"[Offline] Eventos da última resposta guardada: "_s + filter);
                m_loadedEvents = *kept;
                setShowingKept(true);
                queueState(EventsLoaded, *kept);
                co_return;
            }
        }
        setShowingKept(false);
        queueState(EventsError, {}, u"Falha ao carregar eventos: "_s + page.failureText());
    } else if (page->isEmpty()) {
        setShowingKept(false);
        queueState(EventsError, {}, u"Nenhum evento encontrado"_s);
    } else {
        keepEvents(userId, filter, *page);
        m_loadedEvents = *page;
        setShowingKept(false);
        queueState(EventsLoaded, *page);
    }
}

QString EventsController::keptKey(const QString &userId, const QString &filter)
{
    return PreferenceKeys::EventsKeptPrefix + userId + u'_' + filter;
}

void EventsController::keepEvents(const QString &userId, const QString &filter, const EventsPage &page)
{
    // An event's access token is a credential: it stays in memory and is not written down.
    QJsonObject json = page.toJson();
    QJsonArray nodes = json.value(u"nodes"_s).toArray();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        QJsonObject node = nodes.at(i).toObject();
        node.insert(u"access_token"_s, QJsonValue::Null);
        nodes.replace(i, node);
    }
    json.insert(u"nodes"_s, nodes);
    KeptAnswer::keep(keptKey(userId, filter), json, u"os eventos"_s);
}

std::optional<EventsPage> EventsController::keptEvents(const QString &userId, const QString &filter)
{
    std::optional<EventsPage> page =
        KeptAnswer::readAs<EventsPage>(keptKey(userId, filter), u"eventos"_s, &EventsPage::fromJson);
    if (page && page->isEmpty())
        return std::nullopt;
    return page;
}

void EventsController::setShowingKept(bool kept)
{
    if (m_showingKept == kept)
        return;
    m_showingKept = kept;
    Q_EMIT showingKeptChanged();
}

QCoro::Task<> EventsController::endSession()
{
    // Taken before the wait, because the controller may be gone afterwards; the code after it uses
    // this local pointer and no member.
    const QPointer<QObject> asking = m_screen.asking(this);
    const Attempt<void> ended = co_await attempt(AuthRepository::endSession(asking));
    if (ended)
        co_return;
    // The backend did not confirm the sign-out (unreachable, or refusing every request): nothing is
    // cleared and the stored user stays, but the operator must not be left before a spinner for good.
    // The failure takes the road of any escaped error (log and report), and the login screen opens,
    // from where a new sign-in starts over.
    Zone::handle(ended.failure());
    if (asking)
        Navigator::appNavigatorKey()->replaceWith(Navigator::LoginScreen);
}

void EventsController::open()
{
    reload();
}

void EventsController::reload()
{
    Zone::detach(load(m_filter));
}

void EventsController::selectFilter(const QString &filter)
{
    queueState(EventsLoading);
    // filterChanged is emitted at once, while the loading state waits in the queue. Choosing the
    // current filter again emits nothing but still loads.
    if (m_filter != filter) {
        m_filter = filter;
        Q_EMIT filterChanged();
    }
    Zone::detach(load(filter));
}

void EventsController::search(const QString &text)
{
    if (!m_loadedEvents)
        return;
    if (text.isEmpty()) {
        queueState(EventsLoaded, m_loadedEvents);
        return;
    }
    // Filters the full loaded page rather than the cards on show, so deleting a letter brings
    // events back. A text without matches gives EventsLoaded with an empty list, not an error.
    queueState(EventsLoaded, EventsPage(EventSearch::filter(m_loadedEvents->nodes(), text)));
}

void EventsController::queueState(State state, std::optional<EventsPage> page, const QString &message)
{
    // Queued calls run in the order they were posted and never inside a frame being drawn.
    QMetaObject::invokeMethod(
        this, [this, state, page = std::move(page), message] { applyState(state, page, message); },
        Qt::QueuedConnection);
}

void EventsController::applyState(State state, const std::optional<EventsPage> &page, const QString &message)
{
    m_state = state;
    m_errorMessage = message;
    // Loading and error states leave the shown page and the model as they were. The past flag is
    // set before the events go in.
    if (state == EventsLoaded && page) {
        m_shownPage = *page;
        m_model.setPast(m_filter == PastFilter);
        m_model.setEvents(page->nodes());
    }
    Q_EMIT stateChanged();
}
