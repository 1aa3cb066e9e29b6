/*
 * Filters the given events down to the manageable ones and serves them to the grid as rows.
 * setEvents replaces the whole list in one reset, while setPast only changes how the existing rows
 * look. Texts are worked out on request in data from the stored Event.
 */
#include "eventlistmodel.h"

#include "greyscaleimageprovider.h"

#include <QHash>

using namespace Qt::StringLiterals;

EventListModel::EventListModel(QObject *parent) : QAbstractListModel(parent) {}

void EventListModel::setEvents(const QList<Event> &events)
{
    // Both old values must be taken before the list changes, as the signals below compare against
    // them.
    const QString oldEmptyText = emptyText();
    const int oldCount = rowCount();

    beginResetModel();
    m_givenCount = events.size();
    m_events.clear();
    for (const Event &event : events) {
        if (event.isManageable())
            m_events.append(event);
    }
    endResetModel();

    // Sent after the reset ends, so listeners read the new list. Count and empty text are checked
    // apart: going from no events to three unmanageable ones keeps the count at 0 but changes the
    // text.
    if (rowCount() != oldCount)
        Q_EMIT countChanged();
    if (emptyText() != oldEmptyText)
        Q_EMIT emptyTextChanged();
}

void EventListModel::setPast(bool past)
{
    if (m_past == past)
        return;
    m_past = past;
    // Views read data again on this signal, so m_past is set first. An empty list has no last row
    // to name.
    if (!m_events.isEmpty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {PictureSourceRole, PastRole});
    Q_EMIT pastChanged();
}

QString EventListModel::emptyText() const
{
    // The count before filtering tells "nothing came" from "nothing this viewer can manage", so it
    // has to be tested first.
    if (m_givenCount == 0)
        return u"Nenhum evento disponível."_s;
    if (m_events.isEmpty())
        return u"Nenhum evento disponível para seu perfil."_s;
    return QString();
}

int EventListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a row has no children.
    return parent.isValid() ? 0 : int(m_events.size());
}

QVariant EventListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Event &event = m_events.at(index.row());
    switch (role) {
    case IdRole:
        return event.id().value_or(QString());
    case AccessTokenRole:
        return event.accessToken().value_or(QString());
    case NameRole:
        return event.name().value_or(QString());
    case PictureUrlRole:
        return event.pictureUrl();
    case PictureSourceRole: {
        const QString url = event.pictureUrl();
        // Without a picture the source stays empty, and the grey-tone provider is not involved.
        if (url.isEmpty())
            return QUrl();
        return m_past ? GreyscaleImageProvider::sourceFor(url) : QUrl(url);
    }
    case MonthRole:
        return event.startMonth().value_or(QString()).toUpper();
    case DayRole:
        return event.startDay().value_or(QString());
    case WeekdayLineRole:
        return weekdayLine(event);
    case PastRole:
        return m_past;
    default:
        return {};
    }
}

QHash<int, QByteArray> EventListModel::roleNames() const
{
    // QML delegates bind to these names, so renaming one breaks the cards that use it.
    return {
        {IdRole, "eventId"},
        {AccessTokenRole, "accessToken"},
        {NameRole, "name"},
        {PictureUrlRole, "pictureUrl"},
        {PictureSourceRole, "pictureSource"},
        {MonthRole, "month"},
        {DayRole, "day"},
        {WeekdayLineRole, "weekdayLine"},
        {PastRole, "past"},
    };
}

QString EventListModel::fullWeekdayName(const QString &weekdayCode)
{
    static const QHash<QString, QString> names = {
        {u"SEGUNDA"_s, u"Segunda-feira"_s}, {u"TERÇA"_s, u"Terça-feira"_s}, {u"QUARTA"_s, u"Quarta-feira"_s},
        {u"QUINTA"_s, u"Quinta-feira"_s},   {u"SEXTA"_s, u"Sexta-feira"_s}, {u"SÁBADO"_s, u"Sábado"_s},
        {u"DOMINGO"_s, u"Domingo"_s},
    };
    return names.value(weekdayCode.toUpper());
}

QString EventListModel::weekdayLine(const Event &event)
{
    const QString time = event.startTime().value_or(QString());
    // If Event fell back to the raw start text, no weekday matches and the line is ", " followed
    // by that text.
    return fullWeekdayName(event.startWeekday().value_or(QString())) + u", "_s
        + (time.isEmpty() ? u"A definir"_s : time);
}
