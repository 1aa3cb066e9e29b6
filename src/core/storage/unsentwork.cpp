/*
 * Counts and lets go of unsent work by passing each request to the plugged-in keeper, with the
 * account id read from the store at that moment where one is needed. Without a keeper the counts
 * are 0 and nothing is discarded.
 */
#include "unsentwork.h"

#include "preferencekeys.h"
#include "preferencesstore.h"

#include "core/apperror.h"
#include "core/diagnostics/devlog.h"

using namespace Qt::StringLiterals;

UnsentWork &UnsentWork::instance()
{
    static auto *work = new UnsentWork;
    return *work;
}

QString UnsentWork::signedInUserId()
{
    // Opening the store can throw; an unreadable one counts as nobody signed in, so property
    // getters that reach this through count() get an answer.
    try {
        return PreferencesStore::instance().value(PreferenceKeys::IdUser, QString());
    } catch (...) {
        DevLog::write(u"[Offline] Usuário conectado ilegível: "_s, describeException(std::current_exception()));
        return {};
    }
}

int UnsentWork::count() const
{
    return m_keeper ? m_keeper->waitingOf(signedInUserId()) : 0;
}

int UnsentWork::countInAll() const
{
    return m_keeper ? m_keeper->waitingInAll() : 0;
}

void UnsentWork::discard()
{
    if (m_keeper)
        m_keeper->discardOf(signedInUserId());
}

QStringList UnsentWork::storePrefixes()
{
    return {PreferenceKeys::OfflineCheckinPrefix};
}

QString UnsentWork::refusedKey()
{
    return PreferenceKeys::OfflineRefused;
}

void UnsentWork::noteSignedIn()
{
    Q_EMIT countChanged();
    Q_EMIT signedIn();
}

void UnsentWork::noteStoreCleared()
{
    // Reread first, so listeners that call count() on the signal get the new number.
    if (m_keeper)
        m_keeper->reread();
    Q_EMIT countChanged();
}

QString UnsentWork::waitingForSignInText(int count)
{
    if (count <= 0)
        return {};
    return count == 1 ? u"1 check-in aguardando novo login"_s : u"%1 check-ins aguardando novo login"_s.arg(count);
}
