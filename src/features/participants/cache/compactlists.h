#pragma once

#include "features/participants/records/eventlists.h"

#include <QByteArray>

// The participant cache's own form of an event's lists: the records laid out as bytes, which read
// back in a few milliseconds for 100 000 people, with no text to parse. The ids and names are read
// in place: the records' texts point into the bytes read, which they keep alive.
//
// Little-endian throughout. The bytes start with "ORL3", then the guest lists, the ticket types and
// the ticket purchases, each a 32-bit count and the records. A text is a 32-bit size and its UTF-8; a
// holder's counts are 64 bits each ("ORL2", the form of earlier versions, has them in 32 and still
// reads). Reading bounds names and counts as the lists' reader does.
// A person is one flag byte and then either their JSON text (a person with any of the rarely set
// members, read with the lists' reader) or the id's size, the name's size, the id, the name, the
// arrival when present (milliseconds since the epoch, 64 bits), the guest count and, when there are
// any, the guests' ids (a count and the texts).
namespace CompactLists {

QByteArray encode(const EventLists &lists);
// The lists' texts share `bytes` (bytes made with QByteArray::fromRawData must outlive them). Throws
// AppError on bytes that are not this form (cut short, sizes past the end, unknown flags).
EventLists decode(const QByteArray &bytes);

} // namespace CompactLists
