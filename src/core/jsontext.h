#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

// A text as a JSON string literal (quotes and escapes included), for bodies written by hand where the
// order of the members matters and QJsonObject would sort them.
inline QByteArray jsonStringLiteral(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}
