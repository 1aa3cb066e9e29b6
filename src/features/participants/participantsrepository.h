#pragma once

#include "eventlists.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

// The latest lists of one event, for every view of it to observe. Each publication emits changed(),
// also when the same lists are published again after a local check-in.
class EventListsObservable : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    std::shared_ptr<EventLists> value() const { return m_value; }
    void publish(std::shared_ptr<EventLists> lists);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<EventLists> m_value;
};

// The participants of every opened event, for the whole run of the program: shown at once from the
// cache when there is one, then replaced by the backend's answer. The answer of an event that is no
// longer the current one is neither cached nor published.
class ParticipantsRepository : public QObject
{
    Q_OBJECT

public:
    static ParticipantsRepository &instance();

    EventListsObservable *observe(const QString &eventId);
    QString currentEventId() const { return m_currentEventId; }

    // The cached lists at once (the backend is asked in the background), or the backend's answer when
    // nothing is cached. Throws AppError when the backend's answer is needed and fails.
    QCoro::Task<std::shared_ptr<EventLists>> load(QString eventId);
    // Asks the backend. Throws AppError with the operator's message when the request fails.
    QCoro::Task<std::shared_ptr<EventLists>> fetch(QString eventId);
    // load() without waiting, after a check-in.
    void reload(const QString &eventId);

    static inline const QString SyncLabel = QStringLiteral("Sincronizar Lista de Participantes");

private:
    explicit ParticipantsRepository(QObject *parent = nullptr) : QObject(parent) {}

    QHash<QString, EventListsObservable *> m_observables;
    QString m_currentEventId;
};
