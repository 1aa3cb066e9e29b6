/*
 * Turns a backend JSON object into an Event and back, and answers the questions the cards ask of
 * it. Reading goes member by member through EventFields, with local helpers for dates and nested
 * records. Once a start is known, deriveStartTexts fills the four display texts from it. Writing
 * mirrors the reading key by key and leaves those texts out, since the next read derives them
 * again. The role check compares a list of role texts with one fixed list.
 */
#include "event.h"

#include "core/jsonfields.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {
// How a broken member names what was being read.
const JsonFields EventFields(u"Evento"_s);
} // namespace

namespace {

// Dates travel as ISO-8601 texts. A text that carries a zone or an offset is kept as UTC, one without
// keeps its wall-clock reading in local time, so writing it back gives the same kind of text.
std::optional<QDateTime> dateTime(const QJsonObject &json, const QString &key)
{
    const std::optional<QString> text = EventFields.text(json, key);
    if (!text)
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        EventFields.fail(key, u"uma data ISO-8601"_s);
    // "2024-03-09T19:30:00-03:00" becomes 22:30 UTC here. This must precede the year check,
    // because the conversion can cross a year: 9999-12-31T23:30-03:00 lands in year 10000 and is
    // refused.
    if (parsed.timeSpec() != Qt::LocalTime)
        parsed = parsed.toUTC();
    // Qt writes a year outside 1..9999 as an empty text, which would not read back.
    if (parsed.date().year() < 1 || parsed.date().year() > 9999)
        EventFields.fail(key, u"uma data ISO-8601"_s);
    return parsed;
}

QJsonValue dateTimeOrNull(const std::optional<QDateTime> &value)
{
    // UTC values end in "Z" and local ones carry no suffix, which is how dateTime tells them apart
    // when reading back.
    return value ? QJsonValue(value->toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null);
}

template<typename Record> std::optional<Record> record(const QJsonObject &json, const QString &key)
{
    // Record needs a static fromJson; an error thrown inside it passes through and fails the whole
    // event.
    if (const auto object = EventFields.object(json, key))
        return Record::fromJson(*object);
    return std::nullopt;
}

template<typename Record> QJsonValue recordOrNull(const std::optional<Record> &value)
{
    return value ? QJsonValue(value->toJson()) : QJsonValue(QJsonValue::Null);
}

} // namespace

Event Event::fromJson(const QJsonObject &json)
{
    // Filled as a local, so a member that throws discards the half-read event.
    Event event;
    event.m_id = EventFields.text(json, u"id"_s);
    event.m_accessToken = EventFields.text(json, u"access_token"_s);
    event.m_name = EventFields.text(json, u"name"_s);
    event.m_description = EventFields.text(json, u"description"_s);
    event.m_startsAt = dateTime(json, u"starts_at"_s);
    event.m_endsAt = dateTime(json, u"ends_at"_s);
    event.m_public = EventFields.boolean(json, u"public"_s);
    event.m_locationType = EventFields.text(json, u"location_type"_s);
    event.m_address = record<EventAddress>(json, u"address"_s);
    event.m_photo = record<EventPhoto>(json, u"photo"_s);
    event.m_shareLink = EventFields.text(json, u"share_link"_s);
    event.m_localImagePath = EventFields.text(json, u"local_image_path"_s);
    event.m_viewerAccessPolicy = record<EventAccessPolicy>(json, u"viewer_access_policy"_s);
    // deriveStartTexts dereferences m_startsAt unchecked, so it may run only after a start was
    // read. It also gets the raw text as its fallback.
    if (event.m_startsAt)
        event.deriveStartTexts(json.value(u"starts_at"_s).toString());
    return event;
}

QJsonObject Event::toJson() const
{
    // Keys must match those in fromJson; a key spelled differently would read back as absent.
    return {
        {u"id"_s, JsonFields::orNull(m_id)},
        {u"access_token"_s, JsonFields::orNull(m_accessToken)},
        {u"name"_s, JsonFields::orNull(m_name)},
        {u"description"_s, JsonFields::orNull(m_description)},
        {u"starts_at"_s, dateTimeOrNull(m_startsAt)},
        {u"ends_at"_s, dateTimeOrNull(m_endsAt)},
        {u"public"_s, JsonFields::orNull(m_public)},
        {u"location_type"_s, JsonFields::orNull(m_locationType)},
        {u"address"_s, recordOrNull(m_address)},
        {u"photo"_s, recordOrNull(m_photo)},
        {u"share_link"_s, JsonFields::orNull(m_shareLink)},
        {u"local_image_path"_s, JsonFields::orNull(m_localImagePath)},
        {u"viewer_access_policy"_s, recordOrNull(m_viewerAccessPolicy)},
    };
}

void Event::deriveStartTexts(const QString &startsAtText)
{
    // Converting first matters for the day as well as the hour: 2024-03-10T01:30Z on a machine at
    // UTC-3 gives "22:30", "9", "MAR" and "SÁBADO".
    const QDateTime local = m_startsAt->toLocalTime();
    if (!local.isValid()) {
        // A start the local calendar cannot place is still shown, just unformatted.
        m_startTime = m_startDay = m_startMonth = m_startWeekday = startsAtText;
        return;
    }
    m_startTime = local.toString(u"HH:mm"_s);
    m_startDay = QString::number(local.date().day());
    m_startMonth = monthAbbreviation(local.date().month());
    m_startWeekday = weekdayName(local.date().dayOfWeek());
}

QString Event::monthAbbreviation(int month)
{
    static const std::array<QString, 12> names = {u"JAN"_s, u"FEV"_s, u"MAR"_s, u"ABR"_s, u"MAI"_s, u"JUN"_s,
                                                  u"JUL"_s, u"AGO"_s, u"SET"_s, u"OUT"_s, u"NOV"_s, u"DEZ"_s};
    // Months count from 1 and the array from 0, so 3 reads names[2], "MAR". The range test must
    // come before the indexing.
    return month >= 1 && month <= 12 ? names[month - 1] : QString();
}

QString Event::weekdayName(int dayOfWeek)
{
    static const std::array<QString, 7> names = {u"SEGUNDA"_s, u"TERÇA"_s,  u"QUARTA"_s, u"QUINTA"_s,
                                                 u"SEXTA"_s,   u"SÁBADO"_s, u"DOMINGO"_s};
    // Qt numbers Monday as 1, so the array has to start with "SEGUNDA"; 6 reads names[5],
    // "SÁBADO".
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? names[dayOfWeek - 1] : QString();
}

QString Event::pictureUrl() const
{
    // Either the photo or its URL may be absent; both cases end in an empty text.
    return m_photo ? m_photo->smallUrl.value_or(QString()) : QString();
}

QStringList Event::userRoles() const
{
    return m_viewerAccessPolicy ? m_viewerAccessPolicy->userRoles.value_or(QStringList()) : QStringList();
}

const QStringList &Event::managementRoles()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList roles = {u"OWNER"_s, u"MASTER_ADMINS"_s, u"SUPER_ADMIN"_s, u"DOORMEN"_s};
    return roles;
}

bool Event::hasManagementRole(const QStringList &roles)
{
    for (const QString &role : roles) {
        // One exact, case-sensitive match is enough; an empty list falls through to false.
        if (managementRoles().contains(role))
            return true;
    }
    return false;
}
