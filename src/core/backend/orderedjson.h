#pragma once

#include <QByteArrayView>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// A JSON value read as the backend wrote it: object members keep their order and numbers keep their
// text. QJsonObject sorts its keys and QJsonValue turns every number into a double, so a text built
// from them would not show what the backend sent; the GraphQL error reports need exactly that.
class OrderedJson
{
public:
    enum class Type { Undefined, Null, Bool, Number, String, Array, Object };

    // The value of one member of the top-level object of a JSON document (its last value when the key
    // is repeated); the other members are only scanned. Nothing when the document is not a JSON object
    // or has no such member.
    static std::optional<OrderedJson> topLevelMember(QByteArrayView json, QStringView key);
    static OrderedJson fromJsonValue(const QJsonValue &value);

    Type type() const { return m_type; }
    bool isUndefined() const { return m_type == Type::Undefined; }
    // The text of a string, or a number exactly as written; empty for other types.
    const QString &text() const { return m_text; }
    // Items of an array, members of an object (each with its key), in their order.
    const std::vector<OrderedJson> &children() const { return m_children; }
    const QString &key() const { return m_key; }
    // The member with this key (the last one when the key is repeated); an undefined value when there
    // is none or this is not an object.
    const OrderedJson &operator[](QStringView key) const;

    // The printed form used in the error reports: texts and numbers as they are, arrays as
    // "[a, b]", objects as "{key: value, key: value}", null and undefined as "null".
    QString toString() const;

private:
    friend class OrderedJsonReader;

    Type m_type = Type::Undefined;
    bool m_bool = false;
    QString m_text;
    QString m_key;
    std::vector<OrderedJson> m_children;
};
