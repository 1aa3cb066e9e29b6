#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Work taken on this computer that has not reached the backend yet (check-ins taken while the backend
// was out of reach). It belongs to the account that took it: only that account's sign-in sends it, and
// only that account's sign-out, after the operator's answer, lets it go. Every other sign-out (a session
// the backend ended, another account) keeps it in the store. The feature that keeps the work plugs
// itself in as the keeper.
class UnsentWork : public QObject
{
    Q_OBJECT

public:
    class Keeper
    {
    public:
        virtual ~Keeper() = default;
        // How much waits of the account with this id (work of no known account counts for every one).
        virtual int waitingOf(const QString &userId) const = 0;
        // How much waits in all, whoever took it.
        virtual int waitingInAll() const = 0;
        // Forgets the work of the account with this id, in the store and in memory.
        virtual void discardOf(const QString &userId) = 0;
        // The store was cleared around the kept work: read what is left.
        virtual void reread() = 0;
    };

    static UnsentWork &instance();

    void setKeeper(Keeper *keeper) { m_keeper = keeper; }

    // What the signed-in account would lose by letting its work go.
    int count() const;
    // Everything that waits, whoever took it (what the login screen tells of).
    int countInAll() const;
    // Lets the signed-in account's work go (the operator said so).
    void discard();

    // The store keys that hold the work: every sign-out keeps entries under these prefixes.
    static QStringList storePrefixes();
    // The refused list's key: kept by a sign-out the operator did not ask for.
    static QString refusedKey();

    // The keeper reports every change of its work.
    void notifyChanged() { Q_EMIT countChanged(); }
    // An account has just signed in (its id is in the store): its work may go out now.
    void noteSignedIn();
    // The store was cleared, the work's keys kept.
    void noteStoreCleared();

    // "2 check-ins aguardando novo login"; "" for none.
    static QString waitingForSignInText(int count);

    // The signed-in account's id, "" when none.
    static QString signedInUserId();

Q_SIGNALS:
    void countChanged();
    void signedIn();

private:
    using QObject::QObject;

    Keeper *m_keeper = nullptr;
};
