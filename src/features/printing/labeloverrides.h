#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

// Texts that replace a label's fields 1 to 3 for the next prints of one participant. An absent text
// leaves the field to its setting; a present one is printed exactly as given, even when empty.
struct LabelOverrides
{
    std::optional<QString> field1;
    std::optional<QString> field2;
    std::optional<QString> field3;

    bool operator==(const LabelOverrides &) const = default;

    // QML hands the three texts over as a list of three entries, each a text or null/undefined.
    static LabelOverrides fromVariantList(const QVariantList &texts)
    {
        const auto at = [&texts](qsizetype index) -> std::optional<QString> {
            if (index >= texts.size())
                return std::nullopt;
            const QVariant &value = texts.at(index);
            if (!value.isValid() || value.isNull())
                return std::nullopt;
            return value.toString();
        };
        return {at(0), at(1), at(2)};
    }

    // The same list back for QML: three entries, each a text or null.
    QVariantList toVariantList() const
    {
        const auto entry = [](const std::optional<QString> &text) { return text ? QVariant(*text) : QVariant(); };
        return {entry(field1), entry(field2), entry(field3)};
    }
};
