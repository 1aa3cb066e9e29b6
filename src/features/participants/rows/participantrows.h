#pragma once

#include "features/participants/records/eventlists.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

// The rows of the participants panel and the rules they are shown by: which row passes a search,
// the initials of the badge, the chip's text.
namespace ParticipantRows {

// The trimmed name's first letters of its first two words, upper-cased; "" for an empty name.
QString initials(const QString &name);
// The ticket number printed on the chip: the first eight characters of the id, upper-cased.
QString ticketNumber(const QString &participationId);
// "1 convidado", "0 convidados", "2 convidados".
QString guestsChip(qsizetype guests);

// Presence filter: 0 every row, 1 the present ones, 2 the absent ones.
bool passesPresence(int filter, bool present);

// Where one row's person sits in the lists: the holder (ticket type or guest list) and the entry.
struct RowRef
{
    qint32 holder = 0;
    qint32 entry = 0;
};

// The rows of one tab in the lists' order, with the lower-case texts a search looks at. Built from a
// snapshot of the lists (off the interface thread for a big event) and never changed afterwards, so
// any thread may read it.
class TabIndex
{
public:
    // The holders of one tab: their names and their people, in order.
    struct Holder
    {
        QString name;
        QList<ParticipationEntry> entries;
    };

    static TabIndex build(const std::vector<Holder> &holders);

    qsizetype size() const { return qsizetype(m_rows.size()); }
    const RowRef &row(qsizetype index) const { return m_rows[size_t(index)]; }

    // The rows (ascending) whose name, ticket number (the id's first eight characters) or holder
    // name holds `search`, all compared in lower case; every row when the search is empty.
    std::vector<qint32> search(const QString &search) const;

    // Same holders and, row by row, the same people (id, name and guests): what a view shows apart
    // from the arrivals.
    bool sameRows(const TabIndex &other) const;

private:
    std::vector<RowRef> m_rows;
    QStringList m_holderNames;
    QStringList m_holderKeys; // lower case
    // Per row: the lower-case name followed by the lower-case ticket number, back to back in `m_keys`.
    QString m_keys;
    std::vector<quint32> m_keyStart; // one more than the rows: where the next row's keys start
    std::vector<quint32> m_nameLength;
    // Per row: a 64-bit digest of what the row shows apart from the arrival (id, name, guests), for
    // telling a fresh answer that only moves arrivals from one that changes the rows.
    std::vector<quint64> m_shown;
};

// Both tabs of one published EventLists: the ticket holders first, the guest-list members second.
struct ListsIndex
{
    std::shared_ptr<EventLists> lists;
    TabIndex tabs[2];
};

// What the index needs of the lists, taken on the interface thread: the holders' names and their
// entry lists (sharing the entries, so taking it costs nothing per person).
struct ListsSnapshot
{
    std::vector<TabIndex::Holder> tickets;
    std::vector<TabIndex::Holder> lists;

    static ListsSnapshot of(const EventLists &lists);
};

} // namespace ParticipantRows
