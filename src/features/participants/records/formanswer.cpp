/*
 * Converts a form answer between QJsonObject and its struct, and also writes it as JSON text. The
 * three methods spell out the same four keys, so renaming one means changing it in each of them.
 */
#include "formanswer.h"

#include "jsontextwriter.h"
#include "participantjson.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

FormAnswer FormAnswer::fromJson(const QJsonObject &json)
{
    FormAnswer answer;
    answer.id = ParticipantJson::text(json, u"id"_s);
    answer.questionTitle = ParticipantJson::text(json, u"question_title"_s);
    answer.formQuestionId = ParticipantJson::text(json, u"form_question_id"_s);
    answer.content = ParticipantJson::array(json, u"content"_s);
    return answer;
}

QJsonObject FormAnswer::toJson() const
{
    return QJsonObject{{u"id"_s, id},
                       {u"question_title"_s, questionTitle},
                       {u"form_question_id"_s, formQuestionId},
                       {u"content"_s, content}};
}

void FormAnswer::writeJson(JsonTextWriter &writer) const
{
    writer.beginObject();
    writer.member("id", id);
    writer.member("question_title", questionTitle);
    writer.member("form_question_id", formQuestionId);
    // The list may hold JSON values of any kind, so Qt turns it into text and raw places that text
    // unescaped after the key.
    writer.key("content");
    writer.raw(QJsonDocument(content).toJson(QJsonDocument::Compact));
    writer.endObject();
}
