#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Typed readers of one JSON object's members, shared by the records read from the backend's answers.
// Absent and null both mean "absent"; a member of the wrong type is a broken answer and throws
// AppError("<record> inválido: o campo "<key>" deveria ser <type>").
class JsonFields
{
public:
    // record: how the error names what was being read ("Evento", "Participante").
    explicit JsonFields(QString record) : m_record(std::move(record)) {}

    std::optional<QString> text(const QJsonObject &json, const QString &key) const;
    std::optional<bool> boolean(const QJsonObject &json, const QString &key) const;
    // Whole numbers within int only.
    std::optional<int> integer(const QJsonObject &json, const QString &key) const;
    // A count: a whole number within 64 bits, one below zero read as zero.
    std::optional<qint64> count(const QJsonObject &json, const QString &key) const;
    std::optional<QJsonObject> object(const QJsonObject &json, const QString &key) const;
    std::optional<QJsonArray> array(const QJsonObject &json, const QString &key) const;

    [[noreturn]] void fail(const QString &key, const QString &expected) const;

    // A member to write back: its value, or null when absent.
    static QJsonValue orNull(const std::optional<QString> &value);
    static QJsonValue orNull(const std::optional<bool> &value);

private:
    // The member when present, after checking its type; absent (or null) gives nothing.
    std::optional<QJsonValue> present(const QJsonObject &json, const QString &key, bool (QJsonValue::*hasType)() const,
                                      const QString &expected) const;

    QString m_record;
};
