#pragma once

#include "eventlists.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Builds the participant records straight from JSON text with simdjson's on-demand reader, which walks
// the text once with the machine's vector instructions and builds no tree of its own: no QJsonDocument
// and no QJsonObject per person, and the ids and names packed as UTF-8 into shared blocks (TextArena),
// which is what keeps an answer of 100 000 people near ten milliseconds. Every reader throws AppError on
// malformed text it reads or a member of the wrong type (members it does not read are skipped, not
// checked); a byte that is not UTF-8 inside a text, or an escape of half a character, is read as U+FFFD,
// not refused.
namespace EventListsReader {

EventLists eventLists(QByteArrayView json);
GuestList guestList(QByteArrayView json);
TicketPurchase ticketPurchase(QByteArrayView json);
ParticipationEntry entry(QByteArrayView json);

// The room a text needs past its end to be read where it is: the reader looks up to this many bytes
// ahead. A text without it is read from a copy that has it (12 MB of fresh memory at 100 000 people).
inline constexpr qsizetype ReadAhead = 64;
// The bytes a byte array holds past its end, which the reader may look at (0 for raw data).
qsizetype roomAfter(const QByteArray &bytes);

// The lists of a whole GraphQL answer (`data.node`). Nothing when the answer is not a plain success
// (errors, no data, not an object): the caller then reads it the gateway's way, which reports it.
// Throws AppError when the answer succeeded but its node is missing or broken. With `room` of at
// least ReadAhead bytes after `json` (allocated, of any value) the text is read in place.
std::optional<EventLists> answer(QByteArrayView json, qsizetype room = 0);

// Frees what the readings keep between them to read the next big text quickly (the parsers' working
// room, sized for the biggest text read, and the gathering vectors): for when no event is open. A
// reading under way ends as it started and keeps nothing.
void letGoKept();

// Writes to the developer log the participants whose names were read with U+FFFD in place of bytes
// that were not UTF-8 or of half a character.
void logRepairedTexts(const EventLists &lists);

// Replaces in JSON text each escape of a lone surrogate ("\ud800" with no "\udc00" after it, or
// "\udc00" with none before it) with the escape of U+FFFD, which takes as many bytes: UTF-8 has no
// form for half a character. Whether any was replaced.
bool replaceLoneSurrogates(QByteArray &json);

} // namespace EventListsReader
