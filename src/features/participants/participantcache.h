#pragma once

#include "eventlists.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The participant lists of each opened event, kept in the preferences store under "cache_<event id>"
// as the JSON text of the lists, so an event opened before shows its people at once, even offline.
//
// An entry can be 12 MB (100 000 people), so reading, writing and editing it run on the cache worker
// thread; the interface thread only takes a snapshot of the stored text and, after a write, puts the
// new text into the store's memory. Each write is one SQLite transaction on the worker's own
// connection to the store's file: a crash mid-way leaves the old entry or the new one, never a mix.
// Several entry updates asked for before the worker gets to them are written together, once.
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

    static QString key(const QString &eventId);

    // The stored entry decoded, or nothing when there is none (or it is not a JSON object).
    static std::optional<QJsonObject> read(const QString &eventId);
    // The stored entry as lists, read on the worker. Nothing when there is no entry; throws AppError
    // when the entry is not a valid list.
    static QCoro::Task<std::optional<EventLists>> readLists(QString eventId);
    // Replaces the entry with the lists' JSON text, written on the worker. Throws AppError when the
    // store cannot be written.
    static QCoro::Task<> write(QString eventId, EventLists lists);
    static QCoro::Task<> writeText(QString eventId, QByteArray jsonText);
    // Gives the entry of `participationId` every member of `fields`: the entry whose id equals it (any
    // letter case), or, when no id does, the first whose id starts with its first eight characters;
    // each search looks in the ticket types' participations first and then in the guest lists'
    // invitations. At 100 000 people two identifiers share their first eight characters more often
    // than not, so the prefix is only the fallback for stored lists that lack the whole id. True when
    // an entry matched (and the entry was written back); nothing is written when none does. Throws
    // AppError when the store cannot be written.
    static QCoro::Task<bool> updateEntry(QString eventId, QString participationId, QJsonObject fields);

    // The pieces the worker runs, callable from any thread.
    // Whether `id` is matched by `prefix`: its first eight characters equal it, ignoring case; an id
    // shorter than eight characters never matches.
    static bool matchesPrefix(QStringView id, QStringView prefix);
    // Whether `id` is the participation's own, ignoring case.
    static bool matchesId(QStringView id, QStringView participationId);
    // Applies the updates to a stored text; `matched` tells which found their entry. The new text, or
    // nothing when none matched.
    static std::optional<QByteArray> editText(const QString &text, const QList<Update> &updates, QList<bool> *matched);
    // Writes one entry of the store's file in one transaction through this thread's own connection.
    static void storeEntry(const QString &databasePath, const QString &key, const QString &value);

private:
    static QCoro::Task<> writeProduced(QString eventId, std::function<QByteArray()> produce);
};
