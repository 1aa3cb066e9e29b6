#pragma once

#include "features/participants/eventdatacontroller.h"
#include "features/participants/records/eventdata.h"
#include "summaryblockmodel.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

#include <optional>

// What the event page's summary column and the event details dialog show, ready to draw: read from
// one EventDataController. The header texts and the per-kind figures follow the event data (they
// change when it is reloaded); the counts, the ring and the legend follow every change of the counts.
class EventSummary : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(EventDataController *controller READ controller WRITE setController NOTIFY controllerChanged)

    // True while the controller holds loaded event data.
    Q_PROPERTY(bool loaded READ loaded NOTIFY eventDataChanged)
    Q_PROPERTY(QString name READ name NOTIFY eventDataChanged)
    Q_PROPERTY(QString startText READ startText NOTIFY eventDataChanged)
    // The photo's small picture; empty when the event has none.
    Q_PROPERTY(QUrl pictureUrl READ pictureUrl NOTIFY eventDataChanged)

    // Counts are 64-bit; QML reads them as numbers, exact up to 2^53.
    Q_PROPERTY(double total READ total NOTIFY countsChanged)
    Q_PROPERTY(double present READ present NOTIFY countsChanged)
    Q_PROPERTY(double absent READ absent NOTIFY countsChanged)
    Q_PROPERTY(QString presentPercent READ presentPercent NOTIFY countsChanged)
    Q_PROPERTY(QString absentPercent READ absentPercent NOTIFY countsChanged)
    // The two segments of the ring; with nobody at all the ring is drawn whole as absent.
    Q_PROPERTY(double ringAbsent READ ringAbsent NOTIFY countsChanged)
    Q_PROPERTY(double ringPresent READ ringPresent NOTIFY countsChanged)

    // The event details: "present/total" over everyone, over the ticket types and over the lists.
    Q_PROPERTY(QString everyoneRatio READ everyoneRatio NOTIFY eventDataChanged)
    Q_PROPERTY(QString ticketsRatio READ ticketsRatio NOTIFY eventDataChanged)
    Q_PROPERTY(QString listsRatio READ listsRatio NOTIFY eventDataChanged)
    Q_PROPERTY(SummaryBlockModel *tickets READ tickets CONSTANT)
    Q_PROPERTY(SummaryBlockModel *lists READ lists CONSTANT)

public:
    explicit EventSummary(QObject *parent = nullptr);

    EventDataController *controller() const { return m_controller; }
    void setController(EventDataController *controller);

    bool loaded() const;
    QString name() const { return m_name; }
    QString startText() const { return m_startText; }
    QUrl pictureUrl() const { return m_pictureUrl; }

    qint64 total() const { return m_controller ? m_controller->total() : 0; }
    qint64 present() const { return m_controller ? m_controller->present() : 0; }
    qint64 absent() const { return m_controller ? m_controller->absent() : 0; }
    QString presentPercent() const { return percentText(present(), total()); }
    QString absentPercent() const { return percentText(absent(), total()); }
    qint64 ringAbsent() const;
    qint64 ringPresent() const;

    QString everyoneRatio() const
    {
        return ratioText(m_ticketsPresent + m_listsPresent, m_ticketsTotal + m_listsTotal);
    }
    QString ticketsRatio() const { return ratioText(m_ticketsPresent, m_ticketsTotal); }
    QString listsRatio() const { return ratioText(m_listsPresent, m_listsTotal); }
    SummaryBlockModel *tickets() { return &m_tickets; }
    SummaryBlockModel *lists() { return &m_lists; }

    // count / total as a whole percentage, halves away from zero, "0%" when total is not positive.
    static QString percentText(qint64 count, qint64 total);
    // "3/8".
    static QString ratioText(qint64 present, qint64 total);
    // The event's name, "Sem nome" when it has none.
    static QString displayName(const std::optional<QString> &name);
    // "Início: " and the start as "9 mar. 2024 às 19:30", or "Data inválida".
    static QString startLine(const std::optional<QString> &startsAt);
    // One block per entry, in order; an entry without a name takes `unnamed`.
    static QList<SummaryBlock> blocks(const QList<ListSummary> &entries, const QString &unnamed);

Q_SIGNALS:
    void controllerChanged();
    void eventDataChanged();
    void countsChanged();

private:
    void readEventData();
    void clear();

    QPointer<EventDataController> m_controller;
    QMetaObject::Connection m_stateConnection;
    QMetaObject::Connection m_countsConnection;
    QMetaObject::Connection m_destroyedConnection;
    QString m_name;
    QString m_startText;
    QUrl m_pictureUrl;
    qint64 m_ticketsPresent = 0;
    qint64 m_ticketsTotal = 0;
    qint64 m_listsPresent = 0;
    qint64 m_listsTotal = 0;
    SummaryBlockModel m_tickets;
    SummaryBlockModel m_lists;
};
