#pragma once

#include <QList>
#include <QString>

// The participant attributes a label line can show. The key is what the print settings store for the
// line; the label is what the settings offer the operator.
namespace LabelFields {

using namespace Qt::StringLiterals;

// The line takes its default content (name, nothing, city and state).
inline const QString EmptyKey = u"vazio"_s;
inline const QString EmptyLabel = u"Vazio"_s;
// City and state joined by " - ".
inline const QString CityStateKey = u"textoPadrao"_s;

struct Choice
{
    QString key;
    QString label;
};

// The choices in the order the settings list them ("Vazio" excluded).
const QList<Choice> &choices();

bool isKnownKey(const QString &key);
// The key as the settings read it back: a key that is not "vazio" or one of the choices is "vazio".
QString readBack(const QString &storedKey);
// What the settings show for a key: its label, or "Vazio".
QString labelFor(const QString &key);

} // namespace LabelFields
