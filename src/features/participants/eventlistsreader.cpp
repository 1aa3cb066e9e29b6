/*
 * Turns the backend's JSON into EventLists, or into a single record of them, by walking simdjson's
 * parsed tree rather than a Qt document of the whole text. Each entry point parses with a parser
 * of its own, checks that the root is an object and hands it down through the read functions:
 * event, then lists and tickets, then entries. One TextArena per reading goes down the same way
 * for the entries' ids and names. Keys may come in whatever order and unknown ones are skipped,
 * but a value of a kind its reader does not accept ends the whole reading with an AppError.
 */
#include "eventlistsreader.h"

#include "core/apperror.h"
#include "core/diagnostics/devlog.h"
#include "participantjson.h"
#include "textarena.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <simdjson.h>

#include <limits>
#include <string>
#include <string_view>

using namespace Qt::StringLiterals;
namespace dom = simdjson::dom;
using dom::element_type;

namespace {

const QString Prefix = u"Lista de participantes inválida: "_s;

// Being noreturn, it lets the readers below end a switch or a check with a call to it and need no
// made-up return value. The key is a view without a terminating zero, so its size has to go along.
[[noreturn]] void fail(std::string_view key, const QString &expected)
{
    throw AppError(
        Prefix
        + u"o campo \"%1\" deveria ser %2"_s.arg(QString::fromUtf8(key.data(), qsizetype(key.size())), expected));
}

// Copies, not references: value_unsafe() refers into its result, which a range-for would outlive.
dom::object objectOf(dom::element value)
{
    dom::object object = value.get_object().value_unsafe();
    return object;
}

// value_unsafe() checks nothing: the caller must already have seen that the type is ARRAY, as
// objectOf's callers must for OBJECT.
dom::array arrayOf(dom::element value)
{
    dom::array array = value.get_array().value_unsafe();
    return array;
}

QString toText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The value written back as compact JSON text. A string keeps its quotes and escapes here, so
// plain texts go through toText instead.
QByteArray rawJson(dom::element value)
{
    const std::string json = simdjson::minify(value);
    return QByteArray(json.data(), qsizetype(json.size()));
}

// Any JSON value as QJsonValue; only for the rare members kept exactly as received.
QJsonValue anyValue(dom::element value)
{
    // Lists and objects are written out and parsed a second time by Qt, which costs too much for
    // members that every row carries. Numbers of all three kinds become double, so an integer
    // beyond 2^53 may lose its last digits.
    switch (value.type()) {
    case element_type::NULL_VALUE:
        return QJsonValue(QJsonValue::Null);
    case element_type::STRING:
        return toText(value.get_string().value_unsafe());
    case element_type::BOOL:
        return value.get_bool().value_unsafe();
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE:
        return double(value.get_double().value_unsafe());
    case element_type::ARRAY:
        return QJsonDocument::fromJson(rawJson(value)).array();
    case element_type::OBJECT:
        return QJsonDocument::fromJson(rawJson(value)).object();
    }
    return {};
}

// Null counts as an absent text and gives a null QString. A number or a list is refused, not
// converted: 12 where "12" is expected ends the reading.
QString text(dom::element value, std::string_view key)
{
    switch (value.type()) {
    case element_type::NULL_VALUE:
        return {};
    case element_type::STRING:
        return toText(value.get_string().value_unsafe());
    default:
        fail(key, u"um texto"_s);
    }
}

// A text of the hot members (the id and the name of every person), packed into the reading's arena.
QString packedText(dom::element value, std::string_view key, TextArena &arena)
{
    switch (value.type()) {
    case element_type::NULL_VALUE:
        return {};
    case element_type::STRING: {
        // The view points into the parser's own buffer and is good only while that parser lives
        // and has not parsed another text.
        const std::string_view text = value.get_string().value_unsafe();
        return arena.text(QByteArrayView(text.data(), qsizetype(text.size())));
    }
    default:
        fail(key, u"um texto"_s);
    }
}

// Null reads as 0. Only what simdjson types as INT64 is taken, and it must fit an int: 3.0 is a
// DOUBLE and is refused, and 3000000000 is an INT64 but lies above 2147483647, so it is refused
// too instead of being cut down.
int integer(dom::element value, std::string_view key)
{
    const element_type type = value.type();
    if (type == element_type::NULL_VALUE)
        return 0;
    int64_t number = 0;
    // The order of the tests matters: get() fills `number`, and the range tests after it read what
    // it filled.
    if (type != element_type::INT64 || value.get_int64().get(number) != simdjson::SUCCESS
        || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        fail(key, u"um número inteiro"_s);
    return int(number);
}

// Lenient: a text that is not a date gives no date; only a value that is not a text is an error.
std::optional<QDateTime> date(dom::element value, std::string_view key)
{
    switch (value.type()) {
    case element_type::NULL_VALUE:
        return std::nullopt;
    case element_type::STRING:
        return ParticipantJson::lenientDate(toText(value.get_string().value_unsafe()));
    default:
        fail(key, u"um texto com data"_s);
    }
}

// Each element written as text, whatever its type: numbers as JSON writes them, null as "null".
QStringList textList(dom::element value, std::string_view key)
{
    const element_type type = value.type();
    if (type == element_type::NULL_VALUE)
        return {};
    if (type != element_type::ARRAY)
        fail(key, u"uma lista"_s);
    const dom::array array = arrayOf(value);
    QStringList texts;
    texts.reserve(qsizetype(array.size()));
    for (dom::element element : array) {
        // Strings are taken apart from the rest because rawJson would leave their quotes on: ["a",
        // 7, null] gives the texts a, 7 and null.
        if (element.type() == element_type::STRING)
            texts.append(toText(element.get_string().value_unsafe()));
        else
            texts.append(QString::fromUtf8(rawJson(element)));
    }
    return texts;
}

// One element that is not an object refuses the whole list; none is skipped, so the answers stay
// in the order and number received.
QList<FormAnswer> formAnswers(dom::element value, std::string_view key)
{
    const element_type type = value.type();
    if (type == element_type::NULL_VALUE)
        return {};
    if (type != element_type::ARRAY)
        fail(key, u"uma lista"_s);
    QList<FormAnswer> answers;
    for (dom::element element : arrayOf(value)) {
        if (element.type() != element_type::OBJECT)
            fail(key, u"uma lista de objetos"_s);
        // FormAnswer reads Qt's JSON objects, so each element goes through anyValue and its second
        // parse.
        answers.append(FormAnswer::fromJson(anyValue(element).toObject()));
    }
    return answers;
}

// A node list: an object whose `nodes` holds an array of objects; absent or null gives nothing. The
// records go into a QList sized once: at 100 000 people a list grown by doubling would keep up to half
// of its room empty.
template<typename T, typename Read> void nodeList(dom::element value, std::string_view key, QList<T> &out, Read read)
{
    // Null returns before `out` is touched, so the record keeps the empty list it was made with.
    const element_type type = value.type();
    if (type == element_type::NULL_VALUE)
        return;
    if (type != element_type::OBJECT)
        fail(key, u"um objeto com \"nodes\""_s);
    for (dom::key_value_pair field : objectOf(value)) {
        // Other members of the object are passed over, and an object without `nodes` leaves `out`
        // as it was. Should `nodes` come twice, the later one wins: a list replaces the earlier
        // records and a null clears them.
        if (field.key != "nodes")
            continue;
        const element_type nodesType = field.value.type();
        if (nodesType == element_type::NULL_VALUE) {
            out.clear();
            continue;
        }
        if (nodesType != element_type::ARRAY)
            fail(key, u"um objeto com \"nodes\" em lista"_s);
        const dom::array array = arrayOf(field.value);
        // Filled apart and moved over at the end, so a record that throws halfway leaves `out`
        // without a part of the list.
        QList<T> records;
        records.reserve(qsizetype(array.size()));
        for (dom::element element : array) {
            if (element.type() != element_type::OBJECT)
                fail(key, u"uma lista de objetos"_s);
            records.append(read(objectOf(element)));
        }
        out = std::move(records);
    }
}

// Reads one person's row. The id and the name go into the arena; the less usual members go through
// editDetails(), which is called only for keys the row really has, though also when their value is
// null. A new member needs its own branch here, since a key without one is dropped silently.
ParticipationEntry readEntry(dom::object object, TextArena &arena)
{
    ParticipationEntry entry;
    for (dom::key_value_pair field : object) {
        const std::string_view key = field.key;
        const dom::element value = field.value;
        // The members every row carries come first.
        if (key == "id")
            entry.setId(packedText(value, key, arena));
        else if (key == "participant_name")
            entry.setParticipantName(packedText(value, key, arena));
        else if (key == "arrived_at")
            entry.setArrivedAt(date(value, key));
        else if (key == "plus_ones_count")
            entry.setPlusOnesCount(integer(value, key));
        else if (key == "plus_ones_ids")
            entry.setPlusOnesIds(textList(value, key));
        else if (key == "inviter_id")
            entry.editDetails().inviterId = text(value, key);
        else if (key == "inviter_name")
            entry.editDetails().inviterName = text(value, key);
        else if (key == "participant_birthday")
            entry.editDetails().participantBirthday = date(value, key);
        else if (key == "participant_cnpj") {
            // The one member taken with whatever JSON type it has. A null is turned into an empty
            // string value, so after reading this key the field is never of the Null type.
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
    }
    return entry;
}

// Reads a guest list whose people may come under `invitations` or under `participations`; both end
// up in list.invitations.
GuestList readGuestList(dom::object object, TextArena &arena)
{
    // nodeList calls its reader with the object alone, so the lambda carries the arena along.
    const auto readEntryHere = [&arena](dom::object entry) { return readEntry(entry, arena); };
    GuestList list;
    // Held aside until all keys are seen, because `participations` may come before or after
    // `invitations`.
    QList<ParticipationEntry> participations;
    bool hasInvitations = false;
    for (dom::key_value_pair field : object) {
        const std::string_view key = field.key;
        const dom::element value = field.value;
        if (key == "invitations") {
            // Any value but null counts as having invitations, even one with no people: {"nodes":
            // []} next to three participations gives an empty list, while null next to them gives
            // those three.
            hasInvitations = value.type() != element_type::NULL_VALUE;
            nodeList(value, key, list.invitations, readEntryHere);
        } else if (key == "participations")
            nodeList(value, key, participations, readEntryHere);
        else if (key == "id")
            list.id = text(value, key);
        else if (key == "name")
            list.name = text(value, key);
        else if (key == "share_link")
            list.shareLink = text(value, key);
        else if (key == "confirmed_count")
            list.confirmedCount = integer(value, key);
        else if (key == "participations_count")
            list.participationsCount = integer(value, key);
        else if (key == "present_count")
            list.presentCount = integer(value, key);
    }
    if (!hasInvitations)
        list.invitations = std::move(participations);
    return list;
}

// Unlike a guest list, a ticket has one source of people, so its participations are read straight
// into the record with no fallback.
TicketType readTicketType(dom::object object, TextArena &arena)
{
    const auto readEntryHere = [&arena](dom::object entry) { return readEntry(entry, arena); };
    TicketType ticket;
    for (dom::key_value_pair field : object) {
        const std::string_view key = field.key;
        const dom::element value = field.value;
        if (key == "participations")
            nodeList(value, key, ticket.participations, readEntryHere);
        else if (key == "id")
            ticket.id = text(value, key);
        else if (key == "name")
            ticket.name = text(value, key);
        else if (key == "share_link")
            ticket.shareLink = text(value, key);
        else if (key == "participations_count")
            ticket.participationsCount = integer(value, key);
        else if (key == "present_count")
            ticket.presentCount = integer(value, key);
    }
    return ticket;
}

PurchaseItem readPurchaseItem(dom::object object)
{
    PurchaseItem item;
    for (dom::key_value_pair field : object) {
        if (field.key == "id")
            item.id = text(field.value, field.key);
    }
    return item;
}

// Takes no arena: the short id and the item ids are read as ordinary texts. readPurchaseItem needs
// nothing but the object, so it is passed to nodeList as it is.
TicketPurchase readTicketPurchase(dom::object object)
{
    TicketPurchase purchase;
    for (dom::key_value_pair field : object) {
        const std::string_view key = field.key;
        if (key == "short_id")
            purchase.shortId = text(field.value, key);
        else if (key == "purchase_items")
            nodeList(field.value, key, purchase.purchaseItems, readPurchaseItem);
    }
    return purchase;
}

// `object` is the event node itself, not the whole answer. The same arena serves every guest list
// and ticket of the event. A key that is absent or null leaves its list empty.
EventLists readEventLists(dom::object object, TextArena &arena)
{
    EventLists lists;
    const auto readGuestListHere = [&arena](dom::object list) { return readGuestList(list, arena); };
    const auto readTicketTypeHere = [&arena](dom::object ticket) { return readTicketType(ticket, arena); };
    for (dom::key_value_pair field : object) {
        const std::string_view key = field.key;
        if (key == "lists")
            nodeList(field.value, key, lists.lists, readGuestListHere);
        else if (key == "tickets")
            nodeList(field.value, key, lists.tickets, readTicketTypeHere);
        else if (key == "ticket_purchases")
            nodeList(field.value, key, lists.ticketPurchases, readTicketPurchase);
    }
    return lists;
}

// Parses a whole text. The parser is made for each text and dropped after: its buffers are several
// times the text's size, and an event page keeps nothing of them. A text whose only fault is a byte
// that is not UTF-8 (one attendee's name typed in another encoding) is read with U+FFFD in its place:
// one spoilt name must not keep the door from the whole list. `repaired` tells the caller so.
std::optional<dom::element> parse(dom::parser &parser, QByteArrayView json, QString *failure, bool *repaired = nullptr)
{
    // The element returned refers into `parser`, which is why the caller owns the parser and must
    // keep it alive, without parsing anything else with it, for as long as it reads the tree.
    dom::element root;
    simdjson::error_code error = parser.parse(json.data(), size_t(json.size())).get(root);
    if (error == simdjson::UTF8_ERROR) {
        // The parser copies what it keeps (strings included), so the repaired text may go after.
        const QByteArray repairedText = QString::fromUtf8(json).toUtf8();
        // Qt's decoding has put U+FFFD where the bad bytes were, so "Jos" followed by a lone byte
        // E9 comes out as "Jos" and U+FFFD. If the text has another fault as well, this second
        // parse fails and its error is the one reported.
        error = parser.parse(repairedText.constData(), size_t(repairedText.size())).get(root);
        if (error == simdjson::SUCCESS && repaired)
            *repaired = true;
    }
    if (error != simdjson::SUCCESS) {
        if (failure)
            *failure = QString::fromUtf8(simdjson::error_message(error));
        return std::nullopt;
    }
    return root;
}

// Runs `read(object, arena)` on the text's root object, with an arena for the reading.
template<typename Read> auto readRoot(QByteArrayView json, Read read)
{
    // Parser and arena are both locals of this call, so `read` must return a finished record that
    // holds no simdjson element or string view.
    TextArena arena;
    dom::parser parser;
    QString failure;
    // No `repaired` flag is asked for here: a repaired text is read like any other and nothing is
    // logged about it.
    const std::optional<dom::element> root = parse(parser, json, &failure);
    if (!root)
        throw AppError(Prefix + u"JSON malformado ("_s + failure + u")"_s);
    if (root->type() != element_type::OBJECT)
        throw AppError(Prefix + u"o texto não é um objeto JSON"_s);
    return read(objectOf(*root), arena);
}

} // namespace

EventLists EventListsReader::eventLists(QByteArrayView json)
{
    return readRoot(json, readEventLists);
}

// Goes through every entry of the tickets and guest lists and logs the id of each whose name holds
// U+FFFD, so the spoilt record can be found without writing the name itself. It looks at names
// only; a replaced byte in another member shows up just in the general line that answer() writes.
void EventListsReader::logRepairedTexts(const EventLists &lists)
{
    const auto check = [](const ParticipationEntry &entry) {
        if (entry.participantName().contains(QChar::ReplacementCharacter))
            DevLog::write(u"[Participants] Nome com bytes que não são UTF-8, lido com U+FFFD: participante "_s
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

TicketType EventListsReader::ticketType(QByteArrayView json)
{
    return readRoot(json, readTicketType);
}

TicketPurchase EventListsReader::ticketPurchase(QByteArrayView json)
{
    // readRoot passes an arena to whatever it calls; a purchase packs no texts, so the lambda
    // takes the arena and leaves it unused.
    return readRoot(json, [](dom::object object, TextArena &) { return readTicketPurchase(object); });
}

PurchaseItem EventListsReader::purchaseItem(QByteArrayView json)
{
    return readRoot(json, [](dom::object object, TextArena &) { return readPurchaseItem(object); });
}

ParticipationEntry EventListsReader::entry(QByteArrayView json)
{
    return readRoot(json, readEntry);
}

// Reads a whole GraphQL answer, with three outcomes: the lists; none, when the text is broken,
// carries errors or has no `data` object; or an AppError, when `data` is there but the event or
// one of its members is not as expected.
std::optional<EventLists> EventListsReader::answer(QByteArrayView json)
{
    dom::parser parser;
    bool repaired = false;
    // The parser's message is not asked for, since a text that cannot be parsed gives none here
    // instead of an exception.
    const std::optional<dom::element> root = parse(parser, json, nullptr, &repaired);
    // Not JSON, or not an object: the gateway's reading reports it as a broken answer.
    if (!root || root->type() != element_type::OBJECT)
        return std::nullopt;
    bool hasErrors = false;
    std::optional<dom::element> data;
    for (dom::key_value_pair field : objectOf(*root)) {
        if (field.key == "errors") {
            const element_type type = field.value.type();
            // Null and an empty list mean no errors. Anything else counts as one, a non-empty list
            // as well as a value that is not a list, and then the lists are not read even if
            // `data` came along.
            hasErrors =
                type != element_type::NULL_VALUE && (type != element_type::ARRAY || arrayOf(field.value).size() > 0);
        } else if (field.key == "data" && field.value.type() == element_type::OBJECT) {
            data = field.value;
        }
    }
    if (hasErrors || !data)
        return std::nullopt;
    dom::element node;
    // {"data": {"node": null}} ends here with an AppError, while {"data": null} has already
    // returned none above.
    if (objectOf(*data).at_key("node").get(node) != simdjson::SUCCESS || node.type() != element_type::OBJECT)
        throw AppError(Prefix + u"o evento não veio na resposta"_s);
    TextArena arena;
    EventLists lists = readEventLists(objectOf(node), arena);
    // Logged only after the reading has gone through, because the spoilt names are looked for in
    // the finished lists.
    if (repaired) {
        DevLog::write(u"[Participants] A lista de participantes trouxe bytes que não são UTF-8; lidos com U+FFFD."_s);
        logRepairedTexts(lists);
    }
    return lists;
}
