#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Keeps the secrets the program sends — passwords and the OAuth authorisation code — out of every
// text it logs, shows or reports, even when the backend quotes them back (a GraphQL error about a bad
// variable prints the variable's whole value). Every diagnostic channel and every operator message
// passes its text through redact().
namespace Redaction {

// What stands in a text where a secret was.
inline const QString Mask = QStringLiteral("***");

// The names of the variables whose values are secrets.
const QStringList &secretKeys();

// Remembers the values of the secret variables in an operation's variables (at any depth), so that
// they are recognised in any later text, in whatever form it quotes them. Only the last few are kept,
// and only in memory.
void rememberSecrets(const QJsonObject &variables);
void rememberSecret(const QString &value);
// The forms a secret may come back in: as typed; as JSON writers escape it (Qt's, with "\/", with
// "\u003c" for the characters HTML fears, with "\u00e9" for everything outside ASCII); as HTML
// entities; percent-encoded as addresses and forms carry it.
QStringList formsOf(const QString &value);

// The text with every value written after a secret key ("password": "…", password: …, code=…) and
// every remembered secret replaced by Mask.
QString redact(const QString &text);

// For tests: forget the remembered secrets.
void forgetForTesting();

} // namespace Redaction
