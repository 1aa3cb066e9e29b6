#pragma once

#include "event.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QUrl>

// The cards of the events grid. It keeps only the events the viewer can manage, in the order given,
// and hands each card its texts ready to show, so the grid holds no rules of its own.
class EventListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // Past events show their pictures in grey tones.
    Q_PROPERTY(bool past READ past WRITE setPast NOTIFY pastChanged)
    // What the grid shows instead of cards; "" when there are cards.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)

public:
    enum Roles {
        IdRole = Qt::UserRole + 1,
        AccessTokenRole,
        NameRole,          // "" when absent
        PictureUrlRole,    // the photo's small URL, "" when there is none
        PictureSourceRole, // what the card's Image loads: the URL, its grey-tone form when past, or empty
        MonthRole,         // "MAR", "" without a start
        DayRole,           // "9", "" without a start
        WeekdayLineRole,   // "Sábado, 19:30", ", A definir" without a start time
        PastRole,
    };
    Q_ENUM(Roles)

    explicit EventListModel(QObject *parent = nullptr);

    void setEvents(const QList<Event> &events);
    const QList<Event> &events() const { return m_events; }

    bool past() const { return m_past; }
    void setPast(bool past);

    QString emptyText() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "SÁBADO" → "Sábado"; the code is upper-cased first, anything unknown gives "".
    static QString fullWeekdayName(const QString &weekdayCode);
    // The line under the card's title: full weekday, ", " and the start time or "A definir".
    static QString weekdayLine(const Event &event);

Q_SIGNALS:
    void countChanged();
    void pastChanged();
    void emptyTextChanged();

private:
    QList<Event> m_events;
    qsizetype m_givenCount = 0; // before keeping only the manageable ones
    bool m_past = false;
};
