// Two faults that the clangtidy and clazy tests must each report with its file and line (the
// cpplint* tests run tests/cpp-lint.sh on this file alone, through its own compile_commands.json).
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

// clazy: the loop detaches the temporary array, a deep copy of it.
QString lastText(const QJsonValue &value)
{
    QString text;
    for (const QJsonValue &element : value.toArray())
        text = element.toString();
    return text;
}

// clang-tidy: the const local is copied out instead of moved.
QString greeting(const QString &name)
{
    const QString text = QStringLiteral("Olá, ") + name;
    return text;
}
