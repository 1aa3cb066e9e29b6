#include "eventlistsreader.h"

#include "core/apperror.h"
#include "core/diagnostics/devlog.h"
#include "core/timespecs.h"
#include "participantjson.h"
#include "textarena.h"
#include "textbound.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;
namespace od = simdjson::ondemand;
using od::json_type;

namespace {

const QString Prefix = u"Lista de participantes inválida: "_s;

[[noreturn]] void fail(std::string_view key, const QString &expected)
{
    throw AppError(
        Prefix
        + u"o campo \"%1\" deveria ser %2"_s.arg(QString::fromUtf8(key.data(), qsizetype(key.size())), expected));
}

// A text the reader could not unescape: most often a lone surrogate ("\ud800" with no second half),
// which a sender's JSON writer emits for a name cut in the middle of an emoji. The reading starts
// again on a copy with those escapes replaced (replaceLoneSurrogates).
class BrokenString : public AppError
{
public:
    using AppError::AppError;
};

[[noreturn]] void malformed(simdjson::error_code error)
{
    const QString message =
        Prefix + u"JSON malformado ("_s + QString::fromUtf8(simdjson::error_message(error)) + u")"_s;
    if (error == simdjson::STRING_ERROR)
        throw BrokenString(message);
    throw AppError(message);
}

// The value of four hexadecimal digits; -1 when they are not.
int hexUnit(const char *digits)
{
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = digits[i];
        const int digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'             ? c - 'a' + 10
            : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                               : -1;
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

} // namespace

bool EventListsReader::replaceLoneSurrogates(QByteArray &json)
{
    // Every backslash of valid JSON starts an escape inside a string, so the escapes are found without
    // following the strings; in text that is not JSON the reading fails again anyway.
    bool replaced = false;
    const qsizetype size = json.size();
    qsizetype at = json.indexOf('\\');
    while (at >= 0 && at + 1 < size) {
        const char *data = json.constData();
        if (data[at + 1] != 'u' || at + 6 > size) {
            at = json.indexOf('\\', at + 2);
            continue;
        }
        const int unit = hexUnit(data + at + 2);
        qsizetype next = at + 6;
        bool lone = unit >= 0 && QChar::isLowSurrogate(char32_t(unit));
        if (unit >= 0 && QChar::isHighSurrogate(char32_t(unit))) {
            const int after =
                at + 12 <= size && data[at + 6] == '\\' && data[at + 7] == 'u' ? hexUnit(data + at + 8) : -1;
            const bool paired = after >= 0 && QChar::isLowSurrogate(char32_t(after));
            lone = !paired;
            if (paired)
                next = at + 12;
        }
        if (lone) {
            json.replace(at + 2, 4, "fffd", 4);
            replaced = true;
        }
        at = json.indexOf('\\', next);
    }
    return replaced;
}

namespace {

// The value of a simdjson result. The reader finds malformed text only as it reaches it: it throws.
template<typename T, typename Result> T take(Result &&result)
{
    T value;
    if (const simdjson::error_code error = std::forward<Result>(result).get(value))
        malformed(error);
    return value;
}

json_type typeOf(od::value &value)
{
    return take<json_type>(value.type());
}

QString toText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A string's text. A string without escapes (nearly every one) is read straight from the input, not
// unescaped into the parser's buffer first.
std::string_view stringOf(od::value &value)
{
    const std::string_view token = value.raw_json_token();
    const size_t close = token.rfind('"');
    if (close != std::string_view::npos && close > 0 && token.front() == '"'
        && token.substr(1, close - 1).find('\\') == std::string_view::npos)
        return token.substr(1, close - 1);
    return take<std::string_view>(value.get_string());
}

void expectNull(od::value &value)
{
    if (!take<bool>(value.is_null()))
        malformed(simdjson::INCORRECT_TYPE);
}

// A nested array or object, read with Qt's reader from its text in the input: only for the rare
// members kept exactly as received.
QJsonDocument nestedDocument(od::value &value)
{
    const std::string_view json = take<std::string_view>(simdjson::to_json_string(value));
    // Qt's reader keeps a lone surrogate as it is, which no UTF-8 text can write back: it reads as
    // U+FFFD here, as in the texts simdjson reads.
    QByteArray text(json.data(), qsizetype(json.size()));
    EventListsReader::replaceLoneSurrogates(text);
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw AppError(Prefix + u"JSON malformado ("_s + error.errorString() + u")"_s);
    return document;
}

// A number as the input writes it.
QString numberText(od::value &value)
{
    std::string_view token = value.raw_json_token();
    // Checked as a number: the token alone could be anything the structural pass let through.
    take<double>(value.get_double());
    while (!token.empty()
           && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
        token.remove_suffix(1);
    return toText(token);
}

// Any JSON value as QJsonValue; only for the rare members kept exactly as received.
QJsonValue anyValue(od::value &value)
{
    switch (typeOf(value)) {
    case json_type::null:
        expectNull(value);
        return QJsonValue(QJsonValue::Null);
    case json_type::string:
        return toText(stringOf(value));
    case json_type::boolean:
        return take<bool>(value.get_bool());
    case json_type::number:
        return take<double>(value.get_double());
    case json_type::array:
        return nestedDocument(value).array();
    case json_type::object:
        return nestedDocument(value).object();
    }
    return {};
}

// A text member (null reads as none) as it stands in the input, or in the parser's buffer when it
// had escapes: valid for the rest of the reading. The id and the name of every person are packed
// from this once the person's members are read.
std::string_view rawText(od::value &value, std::string_view key)
{
    switch (typeOf(value)) {
    case json_type::null:
        expectNull(value);
        return {};
    case json_type::string:
        return stringOf(value);
    default:
        fail(key, u"um texto"_s);
    }
}

QString text(od::value &value, std::string_view key)
{
    return toText(rawText(value, key));
}

// A holder's name, cut to TextBound::MaxBytes; `cutFrom`: the bytes it had when it was cut, else 0.
QString boundedText(od::value &value, std::string_view key, qsizetype &cutFrom)
{
    const std::string_view whole = rawText(value, key);
    const QByteArrayView bounded = TextBound::cut(QByteArrayView(whole.data(), qsizetype(whole.size())));
    cutFrom = bounded.size() < qsizetype(whole.size()) ? qsizetype(whole.size()) : 0;
    return QString::fromUtf8(bounded);
}

// A count: any whole number within 64 bits, one below zero read as zero (a count of nobody). A number
// that is not whole, or a value that is not a number, is a broken answer.
qint64 count(od::value &value, std::string_view key)
{
    const json_type type = typeOf(value);
    if (type == json_type::null) {
        expectNull(value);
        return 0;
    }
    if (type != json_type::number)
        fail(key, u"um número inteiro"_s);
    int64_t number = 0;
    if (value.get_int64().get(number)) {
        // "5.0" and "1e3" are whole numbers too, as Qt's reader takes them.
        const double written = take<double>(value.get_double());
        if (std::trunc(written) != written || written < -0x1p63 || written >= 0x1p63)
            fail(key, u"um número inteiro"_s);
        number = int64_t(written);
    }
    return std::max<qint64>(number, 0);
}

// The guests a person brings, kept in a 32-bit member: a count past it reads as the most it holds.
int guestCount(od::value &value, std::string_view key)
{
    return int(std::min<qint64>(count(value, key), std::numeric_limits<int>::max()));
}

// A name read within TextBound::MaxBytes; a longer one is cut and told of, with the id of its owner
// once that is read too (`cutFrom`: the bytes it had).
std::string_view boundedName(std::string_view name, qsizetype &cutFrom)
{
    const QByteArrayView bounded = TextBound::cut(QByteArrayView(name.data(), qsizetype(name.size())));
    cutFrom = bounded.size() < qsizetype(name.size()) ? qsizetype(name.size()) : 0;
    return {bounded.data(), size_t(bounded.size())};
}

void noteCutName(TextBound::Owner owner, QStringView id, std::string_view name, qsizetype cutFrom)
{
    if (cutFrom > 0)
        TextBound::noteCut(owner, id,
                           QString::fromUtf8(TextBound::cut(QByteArrayView(name.data(), qsizetype(name.size())), 160)),
                           cutFrom);
}

// "2026-12-16T11:06:15Z" or "2026-12-16T11:06:15.000Z", the backend's and the cache's own form, read
// from the bytes; nothing for any other form.
std::optional<QDateTime> utcDate(std::string_view text)
{
    const size_t size = text.size();
    if ((size != 20 && size != 24) || text[size - 1] != 'Z' || text[4] != '-' || text[7] != '-' || text[10] != 'T'
        || text[13] != ':' || text[16] != ':' || (size == 24 && text[19] != '.'))
        return std::nullopt;
    bool digits = true;
    const auto number = [&](size_t from, size_t count) {
        int result = 0;
        for (size_t i = from; i < from + count; ++i) {
            const char c = text[i];
            digits = digits && c >= '0' && c <= '9';
            result = result * 10 + (c - '0');
        }
        return result;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2), size == 24 ? number(20, 3) : 0);
    if (!digits || !date.isValid() || !time.isValid())
        return std::nullopt;
    return utcDateTime(date, time);
}

// Lenient: a text that is not a date gives no date; only a value that is not a text is an error.
std::optional<QDateTime> date(od::value &value, std::string_view key)
{
    switch (typeOf(value)) {
    case json_type::null:
        expectNull(value);
        return std::nullopt;
    case json_type::string: {
        const std::string_view text = stringOf(value);
        if (std::optional<QDateTime> utc = utcDate(text))
            return utc;
        return ParticipantJson::lenientDate(toText(text));
    }
    default:
        fail(key, u"um texto com data"_s);
    }
}

// Each element written as text, whatever its type: numbers as JSON writes them, null as "null".
QStringList textList(od::value &value, std::string_view key)
{
    const json_type type = typeOf(value);
    if (type == json_type::null) {
        expectNull(value);
        return {};
    }
    if (type != json_type::array)
        fail(key, u"uma lista"_s);
    QStringList texts;
    for (auto item : take<od::array>(value.get_array())) {
        od::value element = take<od::value>(std::move(item));
        switch (typeOf(element)) {
        case json_type::string:
            texts.append(toText(stringOf(element)));
            break;
        case json_type::null:
            expectNull(element);
            texts.append(u"null"_s);
            break;
        case json_type::boolean:
            texts.append(take<bool>(element.get_bool()) ? u"true"_s : u"false"_s);
            break;
        case json_type::number:
            texts.append(numberText(element));
            break;
        case json_type::array:
        case json_type::object:
            texts.append(QString::fromUtf8(nestedDocument(element).toJson(QJsonDocument::Compact)));
            break;
        }
    }
    return texts;
}

QList<FormAnswer> formAnswers(od::value &value, std::string_view key)
{
    const json_type type = typeOf(value);
    if (type == json_type::null) {
        expectNull(value);
        return {};
    }
    if (type != json_type::array)
        fail(key, u"uma lista"_s);
    QList<FormAnswer> answers;
    for (auto item : take<od::array>(value.get_array())) {
        od::value element = take<od::value>(std::move(item));
        if (typeOf(element) != json_type::object)
            fail(key, u"uma lista de objetos"_s);
        answers.append(FormAnswer::fromJson(nestedDocument(element).object()));
    }
    return answers;
}

// A member's key. A key without escapes (every key the backend sends) is read straight from the
// input: unescaping it through the parser costs more than the rest of a person's members together.
std::string_view keyOf(od::field &field)
{
    // The structural pass has found the key's closing quote, so the scan stops within the text.
    const char *const raw = field.key().raw();
    const char *end = raw;
    while (*end != '"' && *end != '\\')
        ++end;
    if (*end == '"')
        return {raw, size_t(end - raw)};
    return take<std::string_view>(field.unescaped_key());
}

// Walks an object's members in their order: `visit(key, value)` for each.
template<typename Visit> void members(od::object object, const Visit &visit)
{
    for (auto member : object) {
        od::field field = take<od::field>(std::move(member));
        const std::string_view key = keyOf(field);
        od::value value = field.value();
        visit(key, value);
    }
}

// What the readings keep between them, of every kind, and when it was last let go: a T that was taken
// before then is not kept when its reading ends.
struct KeptRoom
{
    std::mutex mutex;
    std::vector<std::function<void()>> letGo; // one per kind of T, empties its idle ones
    quint64 generation = 0;

    static KeptRoom &instance()
    {
        static KeptRoom room;
        return room;
    }
};

// A T kept between uses so that its memory is reused instead of being faulted in afresh, until
// EventListsReader::letGoKept(); a use that starts while the others are all taken gets a T of its own,
// kept too when it ends. The readings run on the participants worker, and sometimes on the interface
// thread: a T goes from one to the other.
template<typename T> class Kept
{
public:
    Kept()
    {
        KeptRoom &room = KeptRoom::instance();
        std::lock_guard lock(room.mutex);
        std::vector<std::unique_ptr<T>> &idle = idleOnes();
        m_generation = room.generation;
        if (!idle.empty()) {
            m_item = std::move(idle.back());
            idle.pop_back();
        }
    }
    ~Kept()
    {
        if (!m_item)
            return;
        KeptRoom &room = KeptRoom::instance();
        std::lock_guard lock(room.mutex);
        if (m_generation == room.generation)
            idleOnes().push_back(std::move(m_item));
    }
    Kept(const Kept &) = delete;
    Kept &operator=(const Kept &) = delete;

    T &operator*() { return *item(); }
    T *operator->() { return item(); }

private:
    T *item()
    {
        if (!m_item)
            m_item = std::make_unique<T>();
        return m_item.get();
    }

    // Under the room's lock.
    static std::vector<std::unique_ptr<T>> &idleOnes()
    {
        static std::vector<std::unique_ptr<T>> *idle = [] {
            auto *ones = new std::vector<std::unique_ptr<T>>;
            KeptRoom::instance().letGo.push_back([ones] { ones->clear(); });
            return ones;
        }();
        return *idle;
    }

    std::unique_ptr<T> m_item;
    quint64 m_generation = 0;
};

// Where the records of one node list gather before they move into a QList of their exact size: at
// 100 000 people a list grown by doubling would keep up to half of its room empty, and counting the
// elements first walks the array twice. The vector is kept between readings (for the people of a big
// list, some 2 MB).
template<typename T> class Gathering
{
public:
    Gathering() { m_records->clear(); }
    ~Gathering() { m_records->clear(); }
    Gathering(const Gathering &) = delete;
    Gathering &operator=(const Gathering &) = delete;

    void append(T record) { m_records->push_back(std::move(record)); }
    QList<T> take()
    {
        QList<T> list;
        list.reserve(qsizetype(m_records->size()));
        for (T &record : *m_records)
            list.append(std::move(record));
        m_records->clear();
        return list;
    }

private:
    Kept<std::vector<T>> m_records;
};

// A node list: an object whose `nodes` holds an array of objects; absent or null gives nothing.
template<typename T, typename Read> void nodeList(od::value &value, std::string_view key, QList<T> &out, Read read)
{
    const json_type type = typeOf(value);
    if (type == json_type::null) {
        expectNull(value);
        return;
    }
    if (type != json_type::object)
        fail(key, u"um objeto com \"nodes\""_s);
    members(take<od::object>(value.get_object()), [&](std::string_view member, od::value &nodes) {
        if (member != "nodes")
            return;
        const json_type nodesType = typeOf(nodes);
        if (nodesType == json_type::null) {
            expectNull(nodes);
            out.clear();
            return;
        }
        if (nodesType != json_type::array)
            fail(key, u"um objeto com \"nodes\" em lista"_s);
        od::array array = take<od::array>(nodes.get_array());
        Gathering<T> records;
        for (auto item : array) {
            od::value element = take<od::value>(std::move(item));
            if (typeOf(element) != json_type::object)
                fail(key, u"uma lista de objetos"_s);
            records.append(read(take<od::object>(element.get_object())));
        }
        out = records.take();
    });
}

// Everything it calls is built into it: the reader's small steps, called one by one, pass each value
// through memory and cost a third of the reading (an answer of 100 000 people: 11 ms against 8).
[[gnu::flatten]] ParticipationEntry readEntry(od::object object, TextArena &arena)
{
    ParticipationEntry entry;
    std::string_view id;
    std::string_view name;
    members(std::move(object), [&](std::string_view key, od::value &value) {
        // The members every row carries come first.
        if (key == "id")
            id = rawText(value, key);
        else if (key == "participant_name")
            name = rawText(value, key);
        else if (key == "arrived_at")
            entry.setArrivedAt(date(value, key));
        else if (key == "plus_ones_count")
            entry.setPlusOnesCount(guestCount(value, key));
        else if (key == "plus_ones_ids")
            entry.setPlusOnesIds(textList(value, key));
        else if (key == "inviter_id")
            entry.editDetails().inviterId = text(value, key);
        else if (key == "inviter_name")
            entry.editDetails().inviterName = text(value, key);
        else if (key == "participant_birthday")
            entry.editDetails().participantBirthday = date(value, key);
        else if (key == "participant_cnpj") {
            const QJsonValue cnpj = anyValue(value);
            entry.editDetails().participantCnpj = cnpj.isNull() ? QJsonValue(QString()) : cnpj;
        } else if (key == "participant_cpf")
            entry.editDetails().participantCpf = text(value, key);
        else if (key == "participant_email")
            entry.editDetails().participantEmail = text(value, key);
        else if (key == "participant_phone_number")
            entry.editDetails().participantPhoneNumber = text(value, key);
        else if (key == "participant_user_id")
            entry.editDetails().participantUserId = text(value, key);
        else if (key == "participant_identity_document_number")
            entry.editDetails().participantIdentityDocumentNumber = text(value, key);
        else if (key == "short_id")
            entry.editDetails().shortId = text(value, key);
        else if (key == "ticket_purchase_item_id")
            entry.editDetails().ticketPurchaseItemId = text(value, key);
        else if (key == "checkin_done_by_name")
            entry.editDetails().checkinDoneByName = text(value, key);
        else if (key == "checkin_done_by_email")
            entry.editDetails().checkinDoneByEmail = text(value, key);
        else if (key == "buyer_name")
            entry.editDetails().buyerName = text(value, key);
        else if (key == "buyer_email")
            entry.editDetails().buyerEmail = text(value, key);
        else if (key == "form_answers")
            entry.editDetails().formAnswers = formAnswers(value, key);
    });
    qsizetype cutFrom = 0;
    name = boundedName(name, cutFrom);
    entry.setTexts(arena.texts(QByteArrayView(id.data(), qsizetype(id.size())),
                               QByteArrayView(name.data(), qsizetype(name.size()))));
    if (cutFrom > 0) [[unlikely]]
        noteCutName(TextBound::Owner::Person, entry.id(), name, cutFrom);
    return entry;
}

GuestList readGuestList(od::object object, TextArena &arena)
{
    const auto readEntryHere = [&arena](od::object entry) { return readEntry(std::move(entry), arena); };
    GuestList list;
    qsizetype listNameCut = 0;
    QList<ParticipationEntry> participations;
    bool hasInvitations = false;
    members(std::move(object), [&](std::string_view key, od::value &value) {
        if (key == "invitations") {
            hasInvitations = typeOf(value) != json_type::null;
            nodeList(value, key, list.invitations, readEntryHere);
        } else if (key == "participations")
            nodeList(value, key, participations, readEntryHere);
        else if (key == "id")
            list.id = text(value, key);
        else if (key == "name")
            list.name = boundedText(value, key, listNameCut);
        else if (key == "share_link")
            list.shareLink = text(value, key);
        else if (key == "confirmed_count")
            list.confirmedCount = count(value, key);
        else if (key == "participations_count")
            list.participationsCount = count(value, key);
        else if (key == "present_count")
            list.presentCount = count(value, key);
    });
    if (!hasInvitations)
        list.invitations = std::move(participations);
    if (listNameCut > 0)
        TextBound::noteCut(TextBound::Owner::GuestList, list.id, list.name, listNameCut);
    return list;
}

TicketType readTicketType(od::object object, TextArena &arena)
{
    const auto readEntryHere = [&arena](od::object entry) { return readEntry(std::move(entry), arena); };
    TicketType ticket;
    qsizetype ticketNameCut = 0;
    members(std::move(object), [&](std::string_view key, od::value &value) {
        if (key == "participations")
            nodeList(value, key, ticket.participations, readEntryHere);
        else if (key == "id")
            ticket.id = text(value, key);
        else if (key == "name")
            ticket.name = boundedText(value, key, ticketNameCut);
        else if (key == "share_link")
            ticket.shareLink = text(value, key);
        else if (key == "participations_count")
            ticket.participationsCount = count(value, key);
        else if (key == "present_count")
            ticket.presentCount = count(value, key);
    });
    if (ticketNameCut > 0)
        TextBound::noteCut(TextBound::Owner::TicketType, ticket.id, ticket.name, ticketNameCut);
    return ticket;
}

PurchaseItem readPurchaseItem(od::object object)
{
    PurchaseItem item;
    members(std::move(object), [&item](std::string_view key, od::value &value) {
        if (key == "id")
            item.id = text(value, key);
    });
    return item;
}

TicketPurchase readTicketPurchase(od::object object)
{
    TicketPurchase purchase;
    members(std::move(object), [&purchase](std::string_view key, od::value &value) {
        if (key == "short_id")
            purchase.shortId = text(value, key);
        else if (key == "purchase_items")
            nodeList(value, key, purchase.purchaseItems, readPurchaseItem);
    });
    return purchase;
}

EventLists readEventLists(od::object object, TextArena &arena)
{
    const auto readGuestListHere = [&arena](od::object list) { return readGuestList(std::move(list), arena); };
    const auto readTicketTypeHere = [&arena](od::object ticket) { return readTicketType(std::move(ticket), arena); };
    EventLists lists;
    members(std::move(object), [&](std::string_view key, od::value &value) {
        if (key == "lists")
            nodeList(value, key, lists.lists, readGuestListHere);
        else if (key == "tickets")
            nodeList(value, key, lists.tickets, readTicketTypeHere);
        else if (key == "ticket_purchases")
            nodeList(value, key, lists.ticketPurchases, readTicketPurchase);
    });
    return lists;
}

// One text being read: the text with room after it (a padded copy when it came without), the parser
// and the document. A text whose only fault is a byte that is not UTF-8 (one attendee's name typed in
// another encoding) is read with U+FFFD in its place: one spoilt name must not keep the door from the
// whole list.
class Reading
{
public:
    // `room`: the bytes after `json` the reader may look at; with enough of them nothing is copied.
    explicit Reading(QByteArrayView json, qsizetype room = 0)
    {
        if (room >= EventListsReader::ReadAhead) {
            m_view = simdjson::padded_string_view(json.data(), size_t(json.size()), size_t(json.size() + room));
        } else {
            m_text = simdjson::padded_string(json.data(), size_t(json.size()));
            m_view = m_text;
        }
    }

    // Starts the reading; the error that stops it, if any.
    simdjson::error_code open()
    {
        simdjson::error_code error = start();
        if (error == simdjson::UTF8_ERROR) {
            const QByteArray repaired = QString::fromUtf8(m_view.data(), qsizetype(m_view.size())).toUtf8();
            m_text = simdjson::padded_string(std::string_view(repaired.constData(), size_t(repaired.size())));
            m_view = m_text;
            error = start();
            m_repaired = error == simdjson::SUCCESS;
        }
        return error;
    }

    // The root, when it is an object.
    std::optional<od::object> rootObject()
    {
        json_type type;
        od::object object;
        if (m_document.type().get(type) || type != json_type::object || m_document.get_object().get(object))
            return std::nullopt;
        return object;
    }

    bool repaired() const { return m_repaired; }

    // After the root value only white space may follow.
    void expectEnd()
    {
        const char *at = nullptr;
        if (m_document.current_location().get(at) == simdjson::SUCCESS)
            malformed(simdjson::TRAILING_CONTENT);
    }

private:
    simdjson::error_code start()
    {
        if (const simdjson::error_code error = m_parser->iterate(m_view).get(m_document))
            return error;
        // An empty text is only found at the first look at the root.
        json_type type;
        return m_document.type().get(type);
    }

    // The copy read when the text had no room after it, or was repaired.
    simdjson::padded_string m_text;
    simdjson::padded_string_view m_view;
    // Reading 100 000 people writes some 9 MB of structural indexes into the parser's buffers, and in a
    // parser made for the reading each of those pages is touched for the first time, which costs about
    // as much as the rest of the reading. So the parser is kept, sized for the biggest text it has read
    // (about 9 MB for an event of 100 000 people), as long as an event is open.
    Kept<od::parser> m_parser;
    od::document m_document;
    bool m_repaired = false;
};

// Runs `read(object, arena)` on the text's root object, with an arena for the reading.
template<typename Read> auto readRootOnce(QByteArrayView json, Read read)
{
    TextBound::Notes notes;
    Reading reading(json);
    if (const simdjson::error_code error = reading.open())
        malformed(error);
    std::optional<od::object> root = reading.rootObject();
    if (!root)
        throw AppError(Prefix + u"o texto não é um objeto JSON"_s);
    TextArena arena;
    auto result = read(std::move(*root), arena);
    reading.expectEnd();
    return result;
}

// `read(json, room)`, and when it meets half a character, `read` again on a copy with U+FFFD in place
// of each half. `halves`, when given, tells whether it did.
template<typename Read> auto readRepairingHalves(QByteArrayView json, qsizetype room, Read read, bool *halves = nullptr)
{
    try {
        return read(json, room);
    } catch (const BrokenString &) {
        QByteArray repaired = json.toByteArray();
        if (!EventListsReader::replaceLoneSurrogates(repaired))
            throw;
        if (halves)
            *halves = true;
        return read(QByteArrayView(repaired), 0);
    }
}

template<typename Read> auto readRoot(QByteArrayView json, Read read)
{
    return readRepairingHalves(json, 0, [&read](QByteArrayView text, qsizetype) { return readRootOnce(text, read); });
}

bool hasErrorsMember(od::value &value)
{
    const json_type type = typeOf(value);
    if (type == json_type::null) {
        expectNull(value);
        return false;
    }
    if (type != json_type::array)
        return true;
    od::array errors = take<od::array>(value.get_array());
    return take<size_t>(errors.count_elements()) > 0;
}

// Whether a whole answer carries errors, wherever they stand: read again, skipping everything else.
bool answerHasErrors(QByteArrayView json)
{
    try {
        Reading reading(json);
        if (reading.open())
            return false;
        std::optional<od::object> root = reading.rootObject();
        if (!root)
            return false;
        bool found = false;
        members(std::move(*root), [&found](std::string_view key, od::value &value) {
            if (key == "errors")
                found = hasErrorsMember(value);
        });
        return found;
    } catch (const AppError &) {
        return false;
    }
}

} // namespace

EventLists EventListsReader::eventLists(QByteArrayView json)
{
    return readRoot(json, readEventLists);
}

void EventListsReader::logRepairedTexts(const EventLists &lists)
{
    const auto check = [](const ParticipationEntry &entry) {
        // U+FFFD in UTF-8.
        if (QByteArrayView(entry.participantNameView().data(), entry.participantNameView().size())
                .contains("\xef\xbf\xbd"))
            DevLog::write(u"[Participants] Nome com caracteres inválidos, lido com U+FFFD: participante "_s
                          + entry.id());
    };
    for (const TicketType &ticket : lists.tickets)
        for (const ParticipationEntry &entry : ticket.participations)
            check(entry);
    for (const GuestList &list : lists.lists)
        for (const ParticipationEntry &entry : list.invitations)
            check(entry);
}

GuestList EventListsReader::guestList(QByteArrayView json)
{
    return readRoot(json, readGuestList);
}

TicketPurchase EventListsReader::ticketPurchase(QByteArrayView json)
{
    return readRoot(json, [](od::object object, TextArena &) { return readTicketPurchase(std::move(object)); });
}

ParticipationEntry EventListsReader::entry(QByteArrayView json)
{
    return readRoot(json, readEntry);
}

qsizetype EventListsReader::roomAfter(const QByteArray &bytes)
{
    // Raw data has no capacity of its own.
    return std::max<qsizetype>(bytes.capacity() - bytes.size(), 0);
}

namespace {

// `repaired`: set when bytes that were not UTF-8 were read as U+FFFD.
std::optional<EventLists> readAnswer(QByteArrayView json, qsizetype room, bool &repaired)
{
    TextBound::Notes notes;
    Reading reading(json, room);
    // Not JSON, or not an object: the gateway's reading reports it as a broken answer.
    if (reading.open())
        return std::nullopt;
    std::optional<od::object> root = reading.rootObject();
    if (!root)
        return std::nullopt;
    // The members in their order. An answer with errors is not read as lists, whatever it holds:
    // `data` is read only while no error came before it (GraphQL servers send `errors` first), and
    // errors after it drop what was read.
    bool hasErrors = false;
    bool sawData = false;
    std::optional<EventLists> lists;
    TextArena arena;
    try {
        members(std::move(*root), [&](std::string_view key, od::value &value) {
            if (key == "errors") {
                hasErrors = hasErrorsMember(value);
            } else if (key == "data" && !hasErrors && typeOf(value) == json_type::object) {
                sawData = true;
                lists.reset();
                members(take<od::object>(value.get_object()), [&](std::string_view member, od::value &node) {
                    if (member != "node")
                        return;
                    if (typeOf(node) != json_type::object)
                        throw AppError(Prefix + u"o evento não veio na resposta"_s);
                    lists = readEventLists(take<od::object>(node.get_object()), arena);
                });
                if (!lists)
                    throw AppError(Prefix + u"o evento não veio na resposta"_s);
            }
        });
        reading.expectEnd();
    } catch (const AppError &) {
        // Broken lists beside errors are the errors' answer, which the gateway reads and reports.
        if (hasErrors || answerHasErrors(json))
            return std::nullopt;
        throw;
    }
    if (hasErrors || !sawData || !lists)
        return std::nullopt;
    repaired = reading.repaired();
    return lists;
}

} // namespace

std::optional<EventLists> EventListsReader::answer(QByteArrayView json, qsizetype room)
{
    static_assert(ReadAhead >= qsizetype(simdjson::SIMDJSON_PADDING));
    bool repaired = false;
    bool halfCharacters = false;
    std::optional<EventLists> lists = readRepairingHalves(
        json, room,
        [&repaired](QByteArrayView text, qsizetype textRoom) { return readAnswer(text, textRoom, repaired); },
        &halfCharacters);
    if (lists && repaired)
        DevLog::write(u"[Participants] A lista de participantes trouxe bytes que não são UTF-8; lidos com U+FFFD."_s);
    if (lists && halfCharacters)
        DevLog::write(u"[Participants] A lista de participantes trouxe metades de caracteres (\\ud800 sem par); lidas "
                      u"com U+FFFD."_s);
    if (lists && (repaired || halfCharacters))
        logRepairedTexts(*lists);
    return lists;
}

void EventListsReader::letGoKept()
{
    KeptRoom &room = KeptRoom::instance();
    std::lock_guard lock(room.mutex);
    ++room.generation;
    for (const std::function<void()> &letGo : room.letGo)
        letGo();
}
