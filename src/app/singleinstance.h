#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

// One program per user account. Two copies on one account would share one preferences file: one
// copy's sign-out would clear the other's waiting check-ins, and both would send the same queue. The
// first copy holds a lock file beside the preferences file and listens on a local socket named after
// it; a later copy finds the lock held, asks the first to come forward, and ends. A copy that died
// leaves a lock that the next start takes over: its process is gone, or (after a restart) its number
// is the next start's own.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // storeFolder: the folder of the preferences file the program is about to open.
    explicit SingleInstance(const QString &storeFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one program of the account. False when another runs: it has
    // been asked to bring its window forward, and this process should end.
    bool claim();

    QString serverName() const { return m_serverName; }

Q_SIGNALS:
    // A later start asked this copy to show its window.
    void forwardRequested();

private:
    void listen();
    // False when no copy answered.
    bool askRunningCopyForward() const;

    QString m_lockPath;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
