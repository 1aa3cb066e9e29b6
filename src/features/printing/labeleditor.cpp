/*
 * Converts between the dialog's three field texts and the override list, so an override that is an
 * empty text comes back as null.
 */
#include "labeleditor.h"

#include "labeloverrides.h"

QStringList LabelEditor::textsFor(const QVariantList &overrides)
{
    const LabelOverrides current = LabelOverrides::fromVariantList(overrides);
    return {current.field1.value_or(QString()), current.field2.value_or(QString()), current.field3.value_or(QString())};
}

QVariantList LabelEditor::overridesFrom(const QStringList &texts)
{
    QVariantList overrides;
    for (qsizetype field = 0; field < 3; ++field) {
        // Missing entries count as empty, so the result has three entries even for a shorter list.
        const QString text = field < texts.size() ? texts.at(field).trimmed() : QString();
        overrides.append(text.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(text));
    }
    return overrides;
}
