#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

// An event's entry in the participant cache read whole on the calling thread, for tests and the
// benchmarks to look at what the file holds (the program reads it through ParticipantCache::readLists
// on the worker).
//
// The stored entry with its arrivals folded in, as the lists' JSON text (whatever form it is kept in)
// or decoded; nothing when there is none (or, for cachedListsJson(), it is not a JSON object). An
// entry in the compact form that does not decode throws AppError.
std::optional<QByteArray> cachedListsText(const QString &eventId);
std::optional<QJsonObject> cachedListsJson(const QString &eventId);

// Replaces the event's entry with the lists' JSON text, the form earlier versions wrote, on the cache
// worker as the program writes its own.
QCoro::Task<> writeCachedListsText(QString eventId, QByteArray jsonText);
