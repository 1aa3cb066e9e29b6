#include "eventsummary.h"

#include "core/datedisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Guest lists and ticket types without a usable name get a stand-in instead of an empty line.
QString nameOr(const std::optional<QString> &name, const QString &fallback)
{
    return name && !name->trimmed().isEmpty() ? *name : fallback;
}

} // namespace

EventSummary::EventSummary(QObject *parent) : QObject(parent) {}

void EventSummary::setController(EventDataController *controller)
{
    if (m_controller == controller)
        return;
    QObject::disconnect(m_stateConnection);
    QObject::disconnect(m_countsConnection);
    QObject::disconnect(m_destroyedConnection);
    m_controller = controller;
    if (controller) {
        m_stateConnection =
            connect(controller, &EventDataController::eventStateChanged, this, &EventSummary::readEventData);
        m_countsConnection =
            connect(controller, &EventDataController::countsChanged, this, &EventSummary::countsChanged);
        // A controller that goes away leaves the summary empty rather than pointing at nothing.
        m_destroyedConnection = connect(controller, &QObject::destroyed, this, [this] {
            clear();
            Q_EMIT eventDataChanged();
            Q_EMIT countsChanged();
        });
    }
    clear();
    Q_EMIT controllerChanged();
    readEventData();
    Q_EMIT countsChanged();
}

bool EventSummary::loaded() const
{
    return m_controller && m_controller->eventState() == EventDataController::EventDataLoaded
        && m_controller->eventData().has_value();
}

qint64 EventSummary::ringAbsent() const
{
    return total() == 0 ? 100 : std::max<qint64>(absent(), 0);
}

qint64 EventSummary::ringPresent() const
{
    return total() == 0 ? 0 : std::max<qint64>(present(), 0);
}

void EventSummary::readEventData()
{
    // The last loaded figures stay until the next answer replaces them, so the details dialog never
    // shows an empty card while a reload runs.
    if (loaded()) {
        const EventData &data = *m_controller->eventData();
        m_name = displayName(data.name);
        m_startText = startLine(data.startsAt);
        m_pictureUrl = data.photoSmallUrl && !data.photoSmallUrl->isEmpty() ? QUrl(*data.photoSmallUrl) : QUrl();
        const QList<SummaryBlock> tickets = blocks(data.tickets.value_or(QList<ListSummary>()), u"Ingresso sem nome"_s);
        const QList<SummaryBlock> lists = blocks(data.lists.value_or(QList<ListSummary>()), u"Lista sem nome"_s);
        m_ticketsPresent = m_ticketsTotal = m_listsPresent = m_listsTotal = 0;
        for (const SummaryBlock &block : tickets) {
            m_ticketsPresent = movedCount(m_ticketsPresent, block.present);
            m_ticketsTotal = movedCount(m_ticketsTotal, block.total);
        }
        for (const SummaryBlock &block : lists) {
            m_listsPresent = movedCount(m_listsPresent, block.present);
            m_listsTotal = movedCount(m_listsTotal, block.total);
        }
        m_tickets.setBlocks(tickets);
        m_lists.setBlocks(lists);
    }
    Q_EMIT eventDataChanged();
}

void EventSummary::clear()
{
    m_name.clear();
    m_startText.clear();
    m_pictureUrl.clear();
    m_ticketsPresent = m_ticketsTotal = m_listsPresent = m_listsTotal = 0;
    m_tickets.setBlocks({});
    m_lists.setBlocks({});
}

QString EventSummary::percentText(qint64 count, qint64 total)
{
    if (total <= 0)
        return u"0%"_s;
    // Past 2^53 people the exact sum below would not fit in 64 bits; a percentage needs no such exactness.
    constexpr qint64 Exact = qint64(1) << 53;
    if (total > Exact || count > Exact || count < -Exact)
        return QString::number(qint64(std::llround(100.0L * count / total))) + u'%';
    // Whole numbers only, so a half is exactly a half: 3 of 8 is 37.5, shown as 38.
    const qint64 magnitude = (200 * std::llabs(count) + total) / (2 * total);
    return QString::number(count < 0 ? -magnitude : magnitude) + u'%';
}

QString EventSummary::ratioText(qint64 present, qint64 total)
{
    return QString::number(present) + u'/' + QString::number(total);
}

QString EventSummary::displayName(const std::optional<QString> &name)
{
    return nameOr(name, u"Sem nome"_s);
}

QString EventSummary::startLine(const std::optional<QString> &startsAt)
{
    return u"Início: "_s + DateDisplay::format(startsAt, DateDisplay::LongDayAndTimePattern);
}

QList<SummaryBlock> EventSummary::blocks(const QList<ListSummary> &entries, const QString &unnamed)
{
    QList<SummaryBlock> result;
    result.reserve(entries.size());
    for (const ListSummary &entry : entries)
        result.append(SummaryBlock{nameOr(entry.name, unnamed), entry.presentCount.value_or(0),
                                   entry.participationsCount.value_or(0)});
    return result;
}
