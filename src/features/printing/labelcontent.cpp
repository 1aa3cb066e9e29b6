/*
 * Turns a participant and the chosen fields into the texts of a name label. assemble() builds the
 * whole label: it computes the defaults, gets the code's text from qrText() and settles each line
 * in turn. A chosen attribute is looked up by resolveLabelField() in the participant's JSON form,
 * with phone, gender and birthday passing through their own formatters. The choices themselves
 * come from the preferences through fromPreferences().
 */
#include "labelcontent.h"

#include "core/apperror.h"
#include "core/diagnostics/devlog.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "core/words.h"
#include "features/participants/participant.h"
#include "features/participants/participantjson.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

bool isBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

QString digitsOf(QStringView text)
{
    QString digits;
    for (const QChar c : text) {
        // Only ASCII 0 to 9 are kept; QChar::isDigit() would also let through the digits of other
        // scripts.
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

} // namespace

LabelFieldKeys LabelFieldKeys::fromPreferences()
{
    const PreferencesStore &store = PreferencesStore::instance();
    // The values are matched to the fields by position, so this order must follow the declaration
    // of LabelFieldKeys.
    return {store.value(PreferenceKeys::LabelField1, LabelFields::EmptyKey),
            store.value(PreferenceKeys::LabelField2, LabelFields::EmptyKey),
            store.value(PreferenceKeys::LabelField3, LabelFields::EmptyKey)};
}

QString LabelText::nameDefault(const QString &name)
{
    const QList<QStringView> words = wordsOf(name);
    // first() and last() below need a list that is not empty.
    if (words.isEmpty())
        return {};
    if (words.size() == 1)
        return words.first().toString();
    return words.first().toString() + u' ' + words.last().toString();
}

QString LabelText::cityState(const std::optional<QString> &city, const std::optional<QString> &state)
{
    QStringList parts;
    // Blank parts are dropped before joining, so the separator appears only between two texts: no
    // city and the state "PE" gives "PE". The kept texts are not trimmed.
    if (!isBlank(city))
        parts.append(*city);
    if (!isBlank(state))
        parts.append(*state);
    return parts.join(u" - "_s);
}

QString LabelText::qrText(const Participant &participant, const QString &participationId, const QString &chatUrlBase)
{
    // A chat link takes the number as digits only: "+55 (81) 99876-5432" in a link opens nothing on
    // a phone. A number without a single digit is no number.
    QString number = digitsOf(participant.phoneNumber.value_or(QString()));
    // The test is on digits, not on presence, so a phone filled with "n/a" also gives way to the
    // WhatsApp number.
    if (number.isEmpty())
        number = digitsOf(participant.whatsappNumber.value_or(QString()));
    if (number.isEmpty())
        return u"v1_"_s + participationId;
    // The country code is neither added nor removed: "+55 (81) 99876-5432" becomes 5581998765432.
    // The slash is added here, so the base is expected without one at its end.
    return chatUrlBase + u'/' + number + u"?id="_s + participationId;
}

std::optional<QString> LabelText::resolveLabelField(const QString &key, const Participant &participant)
{
    if (key == LabelFields::EmptyKey)
        return std::nullopt;
    // This key combines two attributes, so it is answered before the lookup of a single JSON
    // member.
    if (key == LabelFields::CityStateKey)
        return cityState(participant.city, participant.state);
    QJsonValue value;
    // A missing key does not throw: QJsonObject::value() returns an undefined value, which is
    // tested after the block. The catch turns a failing conversion into no text, so the label can
    // still be made.
    try {
        value = participant.toJson().value(key);
    } catch (...) {
        DevLog::write(u"Campo dinâmico \""_s + key + u"\" não encontrado na entidade."_s);
        return std::nullopt;
    }
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const QString text = ParticipantJson::elementText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The formatters hand back a text they do not recognise, so an unusual value is printed as
    // stored instead of being lost.
    if (key == u"phoneNumber"_s || key == u"whatsappNumber"_s)
        return formatPhone(text);
    if (key == u"gender"_s)
        return formatGender(text);
    if (key == u"birthday"_s)
        return formatBirthday(text);
    return text;
}

QString LabelText::formatPhone(const QString &text)
{
    QString digits = digitsOf(text);
    // Eleven digits that start with 55 are left whole, since 55 is then the area code: 55998765432
    // gives "(55) 99876-5432", while the thirteen digits of 5581998765432 lose the prefix and give
    // "(81) 99876-5432".
    if (digits.startsWith(u"55"_s) && digits.size() > 11)
        digits.remove(0, 2);
    if (digits.size() == 11)
        return u"(%1) %2-%3"_s.arg(digits.left(2), digits.mid(2, 5), digits.mid(7, 4));
    if (digits.size() == 10)
        return u"(%1) %2-%3"_s.arg(digits.left(2), digits.mid(2, 4), digits.mid(6, 4));
    return text;
}

QString LabelText::formatGender(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == u"male"_s)
        return u"Masculino"_s;
    if (lower == u"female"_s)
        return u"Feminino"_s;
    return text;
}

QString LabelText::formatBirthday(const QString &text)
{
    // A date with an offset is shown on its UTC day, one without on the day as written.
    const std::optional<QDateTime> date = ParticipantJson::lenientDate(text);
    if (!date)
        return text;
    return date->date().toString(u"dd/MM/yyyy"_s);
}

LabelContent LabelText::assemble(const Participant &participant, const QString &participationId,
                                 const LabelFieldKeys &keys, const LabelOverrides &overrides,
                                 const QString &chatUrlBase)
{
    const QString name = nameDefault(participant.name);
    const QString place = cityState(participant.city, participant.state);
    // An override is printed as given, even empty; a key gives way to its line's default when the
    // participant has nothing under it.
    const auto field = [&participant](const std::optional<QString> &override, const QString &key,
                                      const QString &fallback) -> QString {
        if (override)
            return *override;
        if (key == LabelFields::EmptyKey)
            return fallback;
        return resolveLabelField(key, participant).value_or(fallback);
    };
    // Filled by name because LabelContent does not declare its members in label order; a
    // positional initializer would mix up the lines.
    LabelContent content;
    content.qrText = qrText(participant, participationId, chatUrlBase);
    content.field1 = field(overrides.field1, keys.field1, name);
    content.field2 = field(overrides.field2, keys.field2, QString());
    content.field3 = field(overrides.field3, keys.field3, place);
    return content;
}
