/*
 * Flattens the holders of a tab into numbered rows that can be searched and compared, and works
 * out the short texts and the presence rule those rows are shown by. ListsSnapshot::of() takes the
 * names and entries out of the lists, TabIndex::build() turns one tab's holders into parallel
 * arrays, and search() answers with row numbers into them. Position r means the same row in each
 * per-row array, so they must grow together.
 */
#include "participantrows.h"

#include "core/words.h"
#include "features/participants/records/textarena.h"

#include <QHashFunctions>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ParticipantRows {

namespace {

constexpr qsizetype TicketNumberLength = 8;
// Any fixed seed: digests are only compared within one run.
constexpr size_t ShownSeed = size_t(0x9e3779b97f4a7c15ULL);

// The first letter (a whole code point) of a word.
QString firstLetter(QStringView word)
{
    // A surrogate pair is kept whole, as half of one is no character; the word must hold at least
    // one unit.
    if (word.size() >= 2 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate())
        return word.first(2).toString();
    return word.first(1).toString();
}

} // namespace

QString initials(const QString &name)
{
    QString letters;
    int words = 0;
    for (QStringView word : wordsOf(name)) {
        letters += firstLetter(word);
        // Stops at the second word: "ana maria souza" gives "AM".
        if (++words == 2)
            break;
    }
    return letters.toUpper();
}

QString ticketNumber(const QString &participationId)
{
    return participationId.left(TicketNumberLength).toUpper();
}

QString guestsChip(qsizetype guests)
{
    return QString::number(guests) + (guests == 1 ? u" convidado"_s : u" convidados"_s);
}

bool passesPresence(int filter, bool present)
{
    // Any value other than 1 or 2 lets every row pass.
    switch (filter) {
    case 1:
        return present;
    case 2:
        return !present;
    default:
        return true;
    }
}

TabIndex TabIndex::build(const std::vector<Holder> &holders)
{
    TabIndex index;
    qsizetype people = 0;
    for (const Holder &holder : holders)
        people += holder.entries.size();
    index.m_rows.reserve(size_t(people));
    index.m_keyStart.reserve(size_t(people) + 1);
    index.m_nameLength.reserve(size_t(people));
    index.m_shown.reserve(size_t(people));
    index.m_keys.reserve(people * 24);
    for (qsizetype h = 0; h < qsizetype(holders.size()); ++h) {
        const Holder &holder = holders[size_t(h)];
        index.m_holderNames.append(holder.name);
        index.m_holderKeys.append(holder.name.toLower());
        for (qsizetype e = 0; e < holder.entries.size(); ++e) {
            const ParticipationEntry &entry = holder.entries.at(e);
            index.m_rows.push_back({qint32(h), qint32(e)});
            // Taken before the row's texts are appended: "Ana" with id "ab12cd34ef" as first row
            // adds "anaab12cd34", so it starts at 0, its name length is 3 and the next row starts
            // at 11.
            index.m_keyStart.push_back(quint32(index.m_keys.size()));
            const QString name = entry.participantName().toLower();
            // Measured after lower-casing, which can change a text's length.
            index.m_nameLength.push_back(quint32(name.size()));
            index.m_keys += name;
            const QUtf8StringView id = entry.idView();
            index.m_keys += firstCharacters(id, TicketNumberLength).toLower();
            const QUtf8StringView shownName = entry.participantNameView();
            // Presence stays out of the digest, so a check-in leaves it equal; of the guests only
            // their number counts.
            index.m_shown.push_back(
                quint64(qHashMulti(ShownSeed, QByteArrayView(id.data(), id.size()),
                                   QByteArrayView(shownName.data(), shownName.size()), entry.plusOnesIds().size())));
        }
    }
    // Closes the last row, so that search() can read the start after any row.
    index.m_keyStart.push_back(quint32(index.m_keys.size()));
    return index;
}

std::vector<qint32> TabIndex::search(const QString &search) const
{
    std::vector<qint32> found;
    const qsizetype rows = size();
    if (search.isEmpty()) {
        found.resize(size_t(rows));
        for (qsizetype r = 0; r < rows; ++r)
            found[size_t(r)] = qint32(r);
        return found;
    }
    const QString needle = search.toLower();
    // Each holder's name is tested once here, not again for each of its rows.
    std::vector<bool> holderMatches;
    holderMatches.reserve(size_t(m_holderKeys.size()));
    for (const QString &key : m_holderKeys)
        holderMatches.push_back(key.contains(needle));
    const QStringView keys(m_keys);
    for (qsizetype r = 0; r < rows; ++r) {
        const RowRef &ref = m_rows[size_t(r)];
        const quint32 start = m_keyStart[size_t(r)];
        const quint32 nameEnd = start + m_nameLength[size_t(r)];
        const quint32 end = m_keyStart[size_t(r) + 1];
        // Name and number are searched apart, so no match spans the seam: "aab" is in
        // "anaab12cd34" but in neither part.
        if (holderMatches[size_t(ref.holder)] || keys.sliced(start, nameEnd - start).contains(needle)
            || keys.sliced(nameEnd, end - nameEnd).contains(needle))
            found.push_back(qint32(r));
    }
    return found;
}

bool TabIndex::sameRows(const TabIndex &other) const
{
    if (m_holderNames != other.m_holderNames || m_rows.size() != other.m_rows.size())
        return false;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        // The digest leaves out the holder, so a person moved from one holder to the next shows
        // only in this comparison.
        if (m_rows[r].holder != other.m_rows[r].holder || m_shown[r] != other.m_shown[r])
            return false;
    }
    return true;
}

ListsSnapshot ListsSnapshot::of(const EventLists &lists)
{
    // The lists' order must be kept: positions here become RowRef::holder.
    ListsSnapshot snapshot;
    snapshot.tickets.reserve(size_t(lists.tickets.size()));
    for (const TicketType &ticket : lists.tickets)
        snapshot.tickets.push_back({ticket.name, ticket.participations});
    snapshot.lists.reserve(size_t(lists.lists.size()));
    for (const GuestList &list : lists.lists)
        snapshot.lists.push_back({list.name, list.invitations});
    return snapshot;
}

} // namespace ParticipantRows
