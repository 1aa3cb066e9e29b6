#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class JsonTextWriter;

// One answer of a registration form, as a list entry or a participant carries it.
struct FormAnswer
{
    QString id;
    QString questionTitle;
    QString formQuestionId;
    QJsonArray content;

    // Throws AppError when a member has the wrong type.
    static FormAnswer fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    void writeJson(JsonTextWriter &writer) const;

    friend bool operator==(const FormAnswer &, const FormAnswer &) = default;
};
