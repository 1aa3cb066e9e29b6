/*
 * Reads an event's cache entry straight from the preferences file and brings it to one JSON text,
 * whichever form it is stored in. The object version decodes that same text, so both show the same
 * content.
 */
#include "cachedlists.h"

#include "core/storage/preferencesstore.h"
#include "features/participants/cache/participantcache.h"

#include <QJsonDocument>

std::optional<QByteArray> cachedListsText(const QString &eventId)
{
    std::optional<ParticipantCache::Stored> stored =
        ParticipantCache::load(PreferencesStore::instance().filePath(), eventId);
    if (!stored)
        return std::nullopt;
    if (stored->form == ParticipantCache::CompactForm)
        return ParticipantCache::foldStored(*stored).toJsonText(JsonForm::Sparse);
    // Without waiting updates the stored bytes come back exactly as they are.
    if (stored->updates.isEmpty())
        return std::move(stored->text);
    QList<bool> matched;
    std::optional<QByteArray> edited = ParticipantCache::editText(stored->text, stored->updates, &matched);
    // When the edits cannot be applied, the stored text is returned without them, not an empty
    // result.
    return edited ? std::move(*edited) : std::move(stored->text);
}

std::optional<QJsonObject> cachedListsJson(const QString &eventId)
{
    const std::optional<QByteArray> text = cachedListsText(eventId);
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*text);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QCoro::Task<> writeCachedListsText(QString eventId, QByteArray jsonText)
{
    return ParticipantCache::writeStored(std::move(eventId), std::move(jsonText), ParticipantCache::ListsForm);
}
