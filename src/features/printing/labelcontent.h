#pragma once

#include "labelfields.h"
#include "labeloverrides.h"

#include <QString>

#include <optional>

class Participant;

// The four texts of a name label: the three lines and the text of its QR code. Any may be empty.
struct LabelContent
{
    QString qrText;
    QString field2;
    QString field3;
    QString field1;

    bool operator==(const LabelContent &) const = default;
};

// The preferences' choice of participant attribute for each label line; "vazio" (also for an absent
// preference) leaves the line to its default.
struct LabelFieldKeys
{
    QString field1 = LabelFields::EmptyKey;
    QString field2 = LabelFields::EmptyKey;
    QString field3 = LabelFields::EmptyKey;

    // Reads the three keys from the preferences store.
    static LabelFieldKeys fromPreferences();
};

namespace LabelText {

// The first and last word of the name ("Ana Maria de Souza" → "Ana Souza"); one word stays as it is.
// Words are whole characters as a reader sees them, and each keeps the writing direction it had in
// the whole name: embeddings and isolates the cut leaves open are closed, those opened in a word
// left out are opened again before the word they covered.
QString nameDefault(const QString &name);
// City and state joined by " - ", each left out when absent or blank.
QString cityState(const std::optional<QString> &city, const std::optional<QString> &state);
// The chat link of the participant's phone (else WhatsApp) number followed by "?id=" and the
// participation; "v1_" and the participation when there is no number.
QString qrText(const Participant &participant, const QString &participationId, const QString &chatUrlBase);

// The label text of one attribute of the participant's JSON form; nothing for "vazio", a missing key
// or a blank value.
std::optional<QString> resolveLabelField(const QString &key, const Participant &participant);

// Digits as "(81) 99876-5432" / "(81) 9876-5432" (a leading 55 country code dropped); any other count
// of digits gives the text unchanged.
QString formatPhone(const QString &text);
// "male"/"female" in any case → "Masculino"/"Feminino"; anything else unchanged.
QString formatGender(const QString &text);
// An ISO-8601 date or date-time as "dd/MM/yyyy"; anything else unchanged.
QString formatBirthday(const QString &text);

// The whole label of a loaded participant: overrides first, then the chosen attributes, then the
// defaults (first and last name, nothing, city and state).
LabelContent assemble(const Participant &participant, const QString &participationId, const LabelFieldKeys &keys,
                      const LabelOverrides &overrides, const QString &chatUrlBase);

} // namespace LabelText
