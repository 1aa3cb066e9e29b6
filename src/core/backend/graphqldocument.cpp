/*
 * Loads operation texts from the built-in resources and keeps each by name, so later calls skip
 * the file.
 */
#include "graphqldocument.h"

#include "core/diagnostics/devlog.h"

#include <QFile>
#include <QHash>

using namespace Qt::StringLiterals;

QString graphqlDocument(const QString &name)
{
    static QHash<QString, QString> documents;
    const auto found = documents.constFind(name);
    if (found != documents.cend())
        return *found;

    QFile file(u":/graphql/"_s + name + u".graphql"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        DevLog::write(u"[GraphQL] Documento ausente: "_s + name);
        // The failure is not kept: each further call tries the file and logs again.
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    // The file's own final line break is not part of the document.
    if (text.endsWith(u'\n'))
        text.chop(1);
    documents.insert(name, text);
    return text;
}
