#pragma once

#include "eventlistmodel.h"
#include "eventspage.h"

#include "core/screenguard.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>
#include <optional>

// Loads the signed-in user's events for the home screen: checks the stored session first, asks
// EventsRepository for the events of the chosen time filter and publishes one state the screen draws.
// Created by the home screen, it also makes sure the engine can draw the cards' grey-tone pictures.
class EventsController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QObject *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(QString filter READ filter NOTIFY filterChanged)
    // The events shown are the last answer kept for this filter: the backend is out of reach.
    Q_PROPERTY(bool showingKept READ showingKept NOTIFY showingKeptChanged)
    // The cards of the EventsLoaded state (manageable events only).
    Q_PROPERTY(EventListModel *events READ events CONSTANT)
    // The two values of `filter`, for the screen's toggles.
    Q_PROPERTY(QString upcomingFilter READ upcomingFilter CONSTANT)
    Q_PROPERTY(QString pastFilter READ pastFilter CONSTANT)

public:
    enum State { EventsInitial, EventsLoading, EventsLoaded, EventsError };
    Q_ENUM(State)

    // Upcoming and running events, or the finished ones.
    static inline const QString UpcomingFilter = QStringLiteral("PROXIMOS");
    static inline const QString PastFilter = QStringLiteral("PASSADOS");

    explicit EventsController(QObject *parent = nullptr);

    static QString upcomingFilter() { return UpcomingFilter; }
    static QString pastFilter() { return PastFilter; }

    void classBegin() override;
    void componentComplete() override {}

    QObject *screen() const { return m_screen.screen(); }
    void setScreen(QObject *screen);
    State state() const { return m_state; }
    QString errorMessage() const { return m_errorMessage; }
    QString filter() const { return m_filter; }
    EventListModel *events() { return &m_model; }
    // The page of the EventsLoaded state (all events, before the management filter).
    const EventsPage &shownPage() const { return m_shownPage; }
    // The last load that returned at least one event.
    const std::optional<EventsPage> &loadedEvents() const { return m_loadedEvents; }

    Q_INVOKABLE void open();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void selectFilter(const QString &filter);
    Q_INVOKABLE void search(const QString &text);

    QCoro::Task<> load(QString filter);

    bool showingKept() const { return m_showingKept; }

Q_SIGNALS:
    void screenChanged();
    void stateChanged();
    void filterChanged();
    void showingKeptChanged();

private:
    // Signs out for a missing or rejected session. When the backend does not confirm the sign-out, the
    // failure is reported and the login screen shown instead.
    QCoro::Task<> endSession();
    // State changes are applied after the current frame, in the order they were made.
    void queueState(State state, std::optional<EventsPage> page = {}, const QString &message = {});
    // The last answer of each filter, per user, for a start while the backend is out of reach.
    static QString keptKey(const QString &userId, const QString &filter);
    static void keepEvents(const QString &userId, const QString &filter, const EventsPage &page);
    static std::optional<EventsPage> keptEvents(const QString &userId, const QString &filter);
    void setShowingKept(bool kept);
    void applyState(State state, const std::optional<EventsPage> &page, const QString &message);

    ScreenGuard m_screen;
    State m_state = EventsInitial;
    QString m_errorMessage;
    QString m_filter = UpcomingFilter;
    EventsPage m_shownPage;
    std::optional<EventsPage> m_loadedEvents;
    bool m_showingKept = false;
    EventListModel m_model;
};
