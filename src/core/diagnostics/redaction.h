#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Keeps the secrets the program sends — passwords and the OAuth authorisation code — out of every
// text it logs, shows or reports, even when the backend quotes them back (a GraphQL error about a bad
// variable prints the variable's whole value, an error page repeats the form it was posted). Every
// diagnostic channel and every operator message passes its text through redact().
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

// The text with every value written after a secret key ("password": "…", password: …, code=…) and
// every remembered secret replaced by Mask. Both are looked for in the text as it stands and as it
// reads once its escapes are undone, up to two layers deep: JSON escapes (\u00e3, \u00E3, \", \/),
// HTML character references (&#227;, &#xE3;, &atilde;, &quot;) and percent-encoding (%C3%A3, +);
// a remembered secret also in Base64 (standard or for addresses, padded or not, alone or inside a
// longer Base64 text). What is masked is the stretch of the original text that held the secret,
// whatever escapes it was written in.
QString redact(const QString &text);

// For tests: forget the remembered secrets.
void forgetForTesting();

} // namespace Redaction
