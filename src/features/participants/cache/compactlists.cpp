/*
 * Packs an event's lists into one byte buffer and rebuilds them from it. encode appends the fields
 * through Writer and decode takes them through Reader; nothing in the bytes names a field, so both
 * sides, with writeEntries and readEntries, must keep the same order and widths. decode hands the
 * source bytes to one TextArena that serves the people of all guest lists and ticket types. Reader
 * checks sizes and counts against the bytes left, and input that does not fit ends in an AppError
 * from broken().
 */
#include "compactlists.h"

#include "core/apperror.h"
#include "core/timespecs.h"
#include "features/participants/records/eventlistsreader.h"
#include "features/participants/records/textarena.h"
#include "features/participants/records/textbound.h"

#include <algorithm>

#include <QtEndian>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// "ORL3" holds the counts in 64 bits; "ORL2", written by earlier versions, in 32.
constexpr char Magic[4] = {'O', 'R', 'L', '3'};
// Used for reading alone: encode starts its output with Magic, so an entry read in the older form
// takes the newer one when it is encoded again.
constexpr char Magic32[4] = {'O', 'R', 'L', '2'};

// A person's flags.
constexpr quint8 Arrived = 0x01;
// Stands alone: writeEntries sets no other flag beside it, and readEntries goes straight to the
// JSON text when it sees it.
constexpr quint8 AsJson = 0x02;
// Set only together with Arrived. The stored milliseconds cannot tell whether the arrival was in
// local time, so this bit carries it.
constexpr quint8 LocalArrival = 0x04;
constexpr quint8 WithGuests = 0x08;
// A new flag must be added here too, or readEntries refuses the entries that carry it.
constexpr quint8 KnownFlags = Arrived | AsJson | LocalArrival | WithGuests;

// The fewest bytes a person takes (flags and a JSON text's size), for checking a count against what
// is left before reserving room for it.
constexpr qsizetype SmallestPerson = 5;

// Writes into a buffer sized once for the expected length and grown by doubling past it: appending
// byte by byte to a QByteArray costs more than all the rest of the encoding.
class Writer
{
public:
    explicit Writer(qsizetype expectedSize) { m_out.resize(qMax<qsizetype>(expectedSize, 64)); }

    void byte(quint8 value) { *room(1) = char(value); }
    void u32(quint32 value) { fixed(qToLittleEndian(value)); }
    void i32(qint32 value) { fixed(qToLittleEndian(value)); }
    void i64(qint64 value) { fixed(qToLittleEndian(value)); }
    void raw(QByteArrayView bytes)
    {
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!bytes.isEmpty())
            std::memcpy(room(bytes.size()), bytes.data(), size_t(bytes.size()));
    }
    void text(QByteArrayView utf8)
    {
        u32(quint32(utf8.size()));
        raw(utf8);
    }
    void text(const QString &value) { text(QByteArrayView(value.toUtf8())); }

    // Ends the writer: the unused tail is cut off and the buffer moves out, while m_size keeps its
    // old value.
    QByteArray take()
    {
        m_out.truncate(m_size);
        m_out.squeeze();
        return std::move(m_out);
    }

private:
    // Copied with memcpy because a number can start at any offset after a text, aligned or not.
    template<typename T> void fixed(T value) { std::memcpy(room(sizeof value), &value, sizeof value); }

    // Counts the next `size` bytes as written and returns where they go, so the caller must fill
    // them all. The pointer holds only until the next call, which may move the buffer. With 60 of
    // 64 bytes used, asking for 10 resizes to max(128, 70) = 128.
    char *room(qsizetype size)
    {
        if (m_out.size() - m_size < size)
            m_out.resize(qMax(m_out.size() * 2, m_size + size));
        char *const at = m_out.data() + m_size;
        m_size += size;
        return at;
    }

    QByteArray m_out;
    qsizetype m_size = 0;
};

[[noreturn]] void broken(const QString &why)
{
    throw AppError(u"Cache de participantes inválido: "_s + why);
}

// Walks once, front to back, over bytes it does not own: they must outlive the reader and the
// views that take() returns.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_begin(bytes.constData()), m_at(m_begin), m_end(m_begin + bytes.size())
    {}

    qsizetype left() const { return m_end - m_at; }
    qsizetype offset() const { return m_at - m_begin; }
    bool atEnd() const { return m_at == m_end; }

    QByteArrayView take(qsizetype size)
    {
        // The other reads come through here, so this is their bounds check. Comparing sizes avoids
        // forming a pointer past the end, and the test for a negative size matters where qsizetype
        // has 32 bits and a large stored size wraps.
        if (size < 0 || size > left())
            broken(u"dados truncados"_s);
        const QByteArrayView bytes(m_at, size);
        m_at += size;
        return bytes;
    }
    quint8 byte() { return quint8(take(1)[0]); }
    quint32 u32() { return fixed<quint32>(); }
    qint32 i32() { return fixed<qint32>(); }
    qint64 i64() { return fixed<qint64>(); }
    QString text() { return QString::fromUtf8(take(qsizetype(u32()))); }
    // A holder's name within TextBound::MaxBytes; `cutFrom`: the bytes it had when it was cut, else 0
    // (entries written before names were bounded).
    QString name(qsizetype &cutFrom)
    {
        const QByteArrayView whole = take(qsizetype(u32()));
        const QByteArrayView bounded = TextBound::cut(whole);
        cutFrom = bounded.size() < whole.size() ? whole.size() : 0;
        return QString::fromUtf8(bounded);
    }
    // A count of records each at least `smallest` bytes long: never more than what is left could hold.
    qsizetype count(qsizetype smallest)
    {
        const qsizetype count = qsizetype(u32());
        // Dividing avoids an overflow that multiplying the count could cause. With 20 bytes left
        // and a smallest record of 5, a count of 4 passes and 5 is refused, before the caller
        // reserves room for it.
        if (count > left() / smallest)
            broken(u"contagem maior que os dados"_s);
        return count;
    }

private:
    template<typename T> T fixed()
    {
        T value;
        std::memcpy(&value, take(sizeof(T)).data(), sizeof(T));
        return qFromLittleEndian(value);
    }

    const char *m_begin;
    const char *m_at;
    const char *m_end;
};

// Whether any of the rarely set members other than the guests' ids is set.
bool hasOtherDetails(const ParticipationEntry &entry)
{
    if (!entry.hasDetails())
        return false;
    static const ParticipationEntry::Details none;
    // Works on a copy, so the entry keeps its guests' ids. An entry whose details hold nothing but
    // those ids compares equal to `none` and takes the compact form.
    ParticipationEntry::Details details = entry.details();
    details.plusOnesIds.clear();
    return !(details == none);
}

void writeEntries(Writer &out, const QList<ParticipationEntry> &entries)
{
    out.u32(quint32(entries.size()));
    for (const ParticipationEntry &entry : entries) {
        // Any of the rarely set members: the person's JSON text.
        if (hasOtherDetails(entry)) {
            out.byte(AsJson);
            JsonTextWriter json;
            entry.writeJson(json, JsonForm::Sparse);
            out.text(QByteArrayView(json.text()));
            continue;
        }
        const std::optional<QDateTime> arrival = entry.arrivedAt();
        const QStringList &guests = entry.plusOnesIds();
        // A local arrival without guests gives 0x01 | 0x04 = 0x05; an arrival in another time spec
        // with guests gives 0x01 | 0x08 = 0x09.
        out.byte((arrival ? Arrived : 0) | (arrival && arrival->timeSpec() == Qt::LocalTime ? LocalArrival : 0)
                 | (guests.isEmpty() ? 0 : WithGuests));
        const QUtf8StringView id = entry.idView();
        const QUtf8StringView name = entry.participantNameView();
        // Both sizes go before both texts, so that the id and the name lie side by side and
        // readEntries can pass them to the arena with a single offset.
        out.u32(quint32(id.size()));
        out.u32(quint32(name.size()));
        out.raw(QByteArrayView(id.data(), id.size()));
        out.raw(QByteArrayView(name.data(), name.size()));
        if (arrival)
            out.i64(arrival->toMSecsSinceEpoch());
        out.i32(entry.plusOnesCount());
        if (!guests.isEmpty()) {
            out.u32(quint32(guests.size()));
            for (const QString &guest : guests)
                out.text(guest);
        }
    }
}

QList<ParticipationEntry> readEntries(Reader &in, TextArena &arena)
{
    const qsizetype count = in.count(SmallestPerson);
    QList<ParticipationEntry> entries;
    entries.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const quint8 flags = in.byte();
        // An unknown bit could stand for fields this reader does not know, and everything after
        // them would be read from the wrong place.
        if (flags & ~KnownFlags)
            broken(u"marcas desconhecidas"_s);
        if (flags & AsJson) {
            entries.append(EventListsReader::entry(in.take(qsizetype(in.u32()))));
            continue;
        }
        const qsizetype idSize = qsizetype(in.u32());
        const qsizetype nameSize = qsizetype(in.u32());
        // Counted from the start of the bytes that decode gave to the arena, so both must refer to
        // the same buffer.
        const qsizetype textsAt = in.offset();
        in.take(idSize);
        // The whole name is taken, however long, so that the reader lands on the next field; only
        // the size within the bound goes to the arena.
        const QByteArrayView name = in.take(nameSize);
        ParticipationEntry entry;
        entry.setTexts(arena.keptTexts(textsAt, idSize, TextBound::cut(name).size()));
        if (name.size() > TextBound::MaxBytes) [[unlikely]]
            TextBound::noteCut(TextBound::Owner::Person, entry.id(), entry.participantName(), name.size());
        if (flags & Arrived) {
            const qint64 msecs = in.i64();
            entry.setArrivedAt(dateTimeFromMSecs(msecs, (flags & LocalArrival) != 0));
        }
        // A negative guest count reads as zero.
        entry.setPlusOnesCount(std::max(in.i32(), 0));
        if (flags & WithGuests) {
            // An id takes at least its 4-byte size, so with 12 bytes left a count above 3 is
            // refused.
            const qsizetype guests = in.count(4);
            QStringList ids;
            ids.reserve(guests);
            for (qsizetype g = 0; g < guests; ++g)
                ids.append(in.text());
            entry.setPlusOnesIds(std::move(ids));
        }
        entries.append(std::move(entry));
    }
    return entries;
}

} // namespace

QByteArray CompactLists::encode(const EventLists &lists)
{
    // A first guess of 80 bytes a person, 84,096 bytes for 1,000 people; the writer grows past it
    // when the texts are longer.
    Writer out(lists.peopleCount() * 80 + 4096);
    out.raw(QByteArrayView(Magic, sizeof Magic));
    out.u32(quint32(lists.lists.size()));
    for (const GuestList &list : lists.lists) {
        out.text(list.id);
        out.text(list.name);
        out.text(list.shareLink);
        out.i64(list.confirmedCount);
        out.i64(list.participationsCount);
        out.i64(list.presentCount);
        writeEntries(out, list.invitations);
    }
    out.u32(quint32(lists.tickets.size()));
    for (const TicketType &ticket : lists.tickets) {
        out.text(ticket.id);
        out.text(ticket.name);
        out.text(ticket.shareLink);
        out.i64(ticket.participationsCount);
        out.i64(ticket.presentCount);
        writeEntries(out, ticket.participations);
    }
    out.u32(quint32(lists.ticketPurchases.size()));
    for (const TicketPurchase &purchase : lists.ticketPurchases) {
        out.text(purchase.shortId);
        out.u32(quint32(purchase.purchaseItems.size()));
        for (const PurchaseItem &item : purchase.purchaseItems)
            out.text(item.id);
    }
    return out.take();
}

EventLists CompactLists::decode(const QByteArray &bytes)
{
    Reader in(bytes);
    // Taking at most what is left makes input shorter than four bytes, empty input included, fail
    // as an unknown format and not as truncated data.
    const QByteArrayView magic = in.take(qMin(in.left(), qsizetype(sizeof Magic)));
    const bool wide = magic == QByteArrayView(Magic, sizeof Magic);
    if (!wide && magic != QByteArrayView(Magic32, sizeof Magic32))
        broken(u"formato desconhecido"_s);
    // The width also sets the smallest size of a holder below: a guest list takes at least 16 + 3
    // * 8 = 40 bytes in the wide form and 16 + 3 * 4 = 28 in the narrow one.
    const qsizetype countBytes = wide ? 8 : 4;
    // Below zero reads as zero, as from the backend.
    const auto count = [&in, wide] { return std::max<qint64>(wide ? in.i64() : in.i32(), 0); };
    TextBound::Notes notes;
    // name() sets this on every call, so one variable serves both loops and no value carries over
    // from an earlier holder.
    qsizetype cutFrom = 0;
    TextArena arena;
    // Must come before the first readEntries, which asks the arena for texts by their offset in
    // these bytes.
    arena.keep(bytes);
    EventLists lists;
    // A holder takes at least its three texts' sizes, its counts and its people's count.
    const qsizetype guestLists = in.count(4 * 4 + 3 * countBytes);
    lists.lists.reserve(guestLists);
    for (qsizetype i = 0; i < guestLists; ++i) {
        GuestList list;
        list.id = in.text();
        list.name = in.name(cutFrom);
        if (cutFrom > 0)
            TextBound::noteCut(TextBound::Owner::GuestList, list.id, list.name, cutFrom);
        list.shareLink = in.text();
        list.confirmedCount = count();
        list.participationsCount = count();
        list.presentCount = count();
        list.invitations = readEntries(in, arena);
        lists.lists.append(std::move(list));
    }
    // Ticket types are written with two counts, not three: at least 32 bytes each in the wide
    // form, 24 in the narrow one.
    const qsizetype tickets = in.count(4 * 4 + 2 * countBytes);
    lists.tickets.reserve(tickets);
    for (qsizetype i = 0; i < tickets; ++i) {
        TicketType ticket;
        ticket.id = in.text();
        ticket.name = in.name(cutFrom);
        if (cutFrom > 0)
            TextBound::noteCut(TextBound::Owner::TicketType, ticket.id, ticket.name, cutFrom);
        ticket.shareLink = in.text();
        ticket.participationsCount = count();
        ticket.presentCount = count();
        ticket.participations = readEntries(in, arena);
        lists.tickets.append(std::move(ticket));
    }
    // A purchase takes at least the size of its short id and its item count, 8 bytes.
    const qsizetype purchases = in.count(2 * 4);
    lists.ticketPurchases.reserve(purchases);
    for (qsizetype i = 0; i < purchases; ++i) {
        TicketPurchase purchase;
        purchase.shortId = in.text();
        const qsizetype items = in.count(4);
        purchase.purchaseItems.reserve(items);
        for (qsizetype j = 0; j < items; ++j)
            purchase.purchaseItems.append(PurchaseItem{in.text()});
        lists.ticketPurchases.append(std::move(purchase));
    }
    // Bytes left over mean that the counts and the data disagree, so the lists are refused even
    // though every read succeeded.
    if (!in.atEnd())
        broken(u"dados depois do fim"_s);
    return lists;
}
