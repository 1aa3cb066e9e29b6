#pragma once

#include <QString>

class QObject;

// How a field that holds a password meets the accessibility tree (a screen reader, or any program on
// the session's accessibility bus): as a password field with its name, and with a text of mask
// characters only, one per character typed, whether its eye button shows the password on the screen
// or not. Qt Quick gives such a field the password role but hands its text out as typed, in the
// text it reads and in the text-change events it sends; this replaces both for the fields of ours
// that hold a secret (a text field whose type declares a `secret` property, as PasswordField does, or
// any text field while it masks).
namespace SecretFieldAccessibility {

// Installs the accessible interface of secret fields and the masking of their events. Called once at
// start, before the first window exists.
void install();

// Whether `object` is a text field whose text must never be handed out.
bool isSecretField(const QObject *object);

// What a reader gets for `text`: as many mask characters.
QString masked(const QString &text);

} // namespace SecretFieldAccessibility
