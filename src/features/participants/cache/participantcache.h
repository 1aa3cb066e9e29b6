#pragma once

#include "features/participants/records/eventlists.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUtf8StringView>

#include <optional>

// The participant lists of each opened event, kept in the preferences file so an event opened before
// shows its people at once, even offline.
//
// An event's entry is its lists as the backend last sent them, in the cache's compact form
// (CompactLists: one row of the `participant_lists` table, about 8 MB at 100 000 people), plus the
// check-ins and undos made here since (small rows of `participant_arrivals`, in the order they were
// made). A check-in thus writes a few bytes, not the whole lists again; reading folds the arrivals
// into the lists, and new lists from the backend replace them and drop the arrivals in one
// transaction. When many arrivals pile up (a door without a network for hours) the worker folds them
// into new lists.
//
// Reading, writing and folding run on the cache worker thread, each job through a connection of its
// own to the file; nothing of an entry stays in memory between jobs. Each write is one SQLite
// transaction: a crash mid-way leaves the old state or the new one, never a mix.
class ParticipantCache
{
public:
    struct Update
    {
        // The participation as the operator's action named it (a whole identifier, or the eight
        // characters printed on a ticket).
        QString participationId;
        QJsonObject fields;
    };

    // The forms the lists table holds: the JSON text of the lists' own form (1, written by earlier
    // versions, still read), and the compact form (2, what the program writes). A
    // row of any other form was written by another version of the program; it is dropped unread and
    // the backend's answer replaces it.
    static constexpr int ListsForm = 1;
    static constexpr int CompactForm = 2;
    // Arrivals kept beside one event's lists before the worker folds them into a new text.
    static constexpr int FoldAfter = 200;

    // Whether the event has stored lists. Reads the file on the calling thread (a small query).
    static bool contains(const QString &eventId);
    // The stored entry as lists, read on the worker. Nothing when there is no entry; throws AppError
    // when the entry is not a valid list.
    static QCoro::Task<std::optional<EventLists>> readLists(QString eventId);
    // Replaces the entry with the lists, encoded and written on the worker. Throws AppError when the
    // store cannot be written.
    static QCoro::Task<> write(QString eventId, EventLists lists);
    // Replaces the entry with lists already in the compact form (CompactLists::encode()).
    static QCoro::Task<> writeCompact(QString eventId, QByteArray bytes);
    // Gives the entry of `participationId` every member of `fields`: the entry whose id equals it (any
    // letter case), or, when no id does, the first whose id starts with its first eight characters;
    // each search looks in the ticket types' participations first and then in the guest lists'
    // invitations. At 100 000 people two identifiers share their first eight characters more often
    // than not, so the prefix is only the fallback for stored lists that lack the whole id.
    // The update is stored beside the lists and applied whenever they are read; an update that names
    // nobody changes nothing. True when the event has stored lists (and the update was stored);
    // nothing is written when it has none. Throws AppError when the store cannot be written.
    static QCoro::Task<bool> updateEntry(QString eventId, QString participationId, QJsonObject fields);

    // The pieces the worker runs, callable from any thread.
    // Whether `id` is matched by `prefix`: its first eight characters equal it, ignoring case; an id
    // shorter than eight characters never matches.
    static bool matchesPrefix(QStringView id, QStringView prefix);
    // Whether `id` is the participation's own, ignoring case.
    static bool matchesId(QStringView id, QStringView participationId);
    // The same for an id held as UTF-8 (a record's idView()).
    static bool matchesPrefix(QUtf8StringView id, QStringView prefix);
    static bool matchesId(QUtf8StringView id, QStringView participationId);
    // Applies the updates to a stored text; `matched` tells which found their entry. The new text, or
    // nothing when none matched.
    static std::optional<QByteArray> editText(QByteArrayView text, const QList<Update> &updates, QList<bool> *matched);
    // The stored text read as lists with the updates applied: straight on the records when every
    // update is an arrival (the holder's present count following it), through editText() otherwise.
    // Throws AppError when the text is not valid lists.
    static EventLists foldLists(QByteArrayView text, const QList<Update> &updates);

    // One event's entry as the file holds it.
    struct Stored
    {
        int form = CompactForm;
        // The lists in that form.
        QByteArray text;
        QList<Update> updates;
    };
    // The stored entry read as lists with its updates applied, whatever its form. Throws AppError
    // when it is not valid lists.
    static EventLists foldStored(const Stored &stored);
    // Reads the event's entry through this thread's own connection; nothing when there is none. A row
    // of another form is dropped. Throws AppError when the file cannot be read.
    static std::optional<Stored> load(const QString &databasePath, const QString &eventId);
    // Replaces the event's lists (`text`, in `form`) and drops its updates, in one transaction.
    static void storeLists(const QString &databasePath, const QString &eventId, QByteArrayView text, int form);
    // storeLists() on the worker, into the store's file.
    static QCoro::Task<> writeStored(QString eventId, QByteArray text, int form);
    // Adds one update beside the event's lists, in one transaction; false (and nothing written) when
    // the event has no stored lists. `pending` receives how many updates the event then has.
    static bool storeUpdate(const QString &databasePath, const QString &eventId, const Update &update,
                            int *pending = nullptr);
};
