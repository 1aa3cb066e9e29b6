/*
 * Stores JSON objects as preference text and parses them back, turning store exceptions into a log
 * line on writing and an empty result on reading.
 */
#include "keptanswer.h"

#include "core/apperror.h"
#include "core/diagnostics/devlog.h"
#include "preferencesstore.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

void KeptAnswer::keep(const QString &key, const QJsonObject &object, const QString &what)
{
    try {
        PreferencesStore::instance().setValue(key,
                                              QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    } catch (...) {
        DevLog::write(u"[Offline] Falha ao guardar "_s + what + u": "_s, describeException(std::current_exception()));
    }
}

std::optional<QJsonObject> KeptAnswer::read(const QString &key)
{
    try {
        const std::optional<QString> text = PreferencesStore::instance().value(key);
        if (!text)
            return std::nullopt;
        const QJsonDocument json = QJsonDocument::fromJson(text->toUtf8());
        // Text that fails to parse gives a null document, so it is turned away here too.
        if (!json.isObject())
            return std::nullopt;
        return json.object();
    } catch (...) {
        return std::nullopt;
    }
}

// Call only from inside a catch block, as readAs() does: elsewhere std::current_exception() is
// null.
void KeptAnswer::logUnreadable(const QString &what)
{
    DevLog::write(u"[Offline] Cópia guardada ilegível ("_s + what + u"): "_s,
                  describeException(std::current_exception()));
}
