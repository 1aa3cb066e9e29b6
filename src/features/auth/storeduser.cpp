/*
 * Copies the stored user's fields from the preferences into members that QML reads as properties.
 * One signal, changed(), covers all the properties, so bindings refresh together after read().
 */
#include "storeduser.h"

#include "core/apperror.h"
#include "core/diagnostics/devlog.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"

using namespace Qt::StringLiterals;

StoredUser::StoredUser(QObject *parent) : QObject(parent) {}

void StoredUser::read()
{
    try {
        const PreferencesStore &store = PreferencesStore::instance();
        m_firstName = store.value(PreferenceKeys::FirstName, QString());
        m_lastName = store.value(PreferenceKeys::LastName, QString());
        m_email = store.value(PreferenceKeys::Email, QString());
        m_avatarUrl = store.value(PreferenceKeys::Avatar, QString());
        // Reached only when all four reads succeeded. If one throws, fields read before it keep
        // their new values, and the flag keeps its earlier state.
        m_loaded = true;
    } catch (const std::exception &) {
        DevLog::write(u"[Home] Usuário salvo indisponível: "_s + describeException(std::current_exception()));
    }
    // Emitted after a failure too, since some fields may have changed.
    Q_EMIT changed();
}

QString StoredUser::displayName() const
{
    return m_firstName.isEmpty() ? u"Usuário"_s : m_firstName;
}

QString StoredUser::initialsOf(const QString &fullName)
{
    const QStringList words = fullName.trimmed().split(u' ', Qt::SkipEmptyParts);
    QString initials;
    // Skipping empty parts guarantees that each word has a first character. "ana maria souza"
    // gives "AM", and an empty name gives an empty string.
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        initials += words.at(i).at(0);
    return initials.toUpper();
}
