#include "app/singleinstance.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// One program per user account: the first copy holds the account, a later one asks it to come forward
// and gives way, and a lock left by a copy that died does not keep the next one out.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aLaterCopyAsksTheFirstForwardAndGivesWay()
    {
        QTemporaryDir store;
        SingleInstance first(store.path());
        QVERIFY(first.claim());
        QSignalSpy forward(&first, &SingleInstance::forwardRequested);

        // The later copy blocks while it asks; the first answers from its own event loop, as two
        // processes would.
        bool secondClaimed = true;
        QMetaObject::invokeMethod(
            this,
            [&] {
                SingleInstance second(store.path());
                secondClaimed = second.claim();
            },
            Qt::QueuedConnection);
        QTRY_COMPARE(forward.size(), 1);
        QVERIFY(!secondClaimed);

        // Another account (another store) is not held back.
        QTemporaryDir otherStore;
        SingleInstance other(otherStore.path());
        QVERIFY(other.claim());
        QVERIFY(other.serverName() != first.serverName());
    }

    // A copy that died leaves its lock: its process is gone, or (after a restart of the system or of
    // Wine) its number is the next start's own.
    void aLockOfNoRunningCopyIsTakenOver_data()
    {
        QTest::addColumn<bool>("numberGivenAgain");
        QTest::newRow("process gone") << false;
        QTest::newRow("number given to this process") << true;
    }

    void aLockOfNoRunningCopyIsTakenOver()
    {
        QFETCH(bool, numberGivenAgain);
        QTemporaryDir store;
        qint64 pid = QCoreApplication::applicationPid();
        if (!numberGivenAgain) {
            QProcess gone;
            gone.start(u"true"_s, {});
            QVERIFY(gone.waitForFinished());
            pid = gone.processId() > 0 ? gone.processId() : 999999;
        }
        QFile lock(store.path() + u"/orvo-checkin.lock"_s);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n'
                   + QSysInfo::machineHostName().toUtf8() + '\n');
        lock.close();

        SingleInstance next(store.path());
        QVERIFY(next.claim());
        QSignalSpy forward(&next, &SingleInstance::forwardRequested);
        QLocalSocket later;
        later.connectToServer(next.serverName());
        QVERIFY(later.waitForConnected(2000));
    }

    // Whatever another program writes to the socket is not a request to come forward.
    void onlyTheRequestBringsTheWindowForward()
    {
        QTemporaryDir store;
        SingleInstance first(store.path());
        QVERIFY(first.claim());
        QSignalSpy forward(&first, &SingleInstance::forwardRequested);
        QLocalSocket stranger;
        stranger.connectToServer(first.serverName());
        QVERIFY(stranger.waitForConnected(2000));
        stranger.write(QByteArray(4096, 'x'));
        QVERIFY(stranger.waitForBytesWritten(2000));
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(forward.size(), 0);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "singleinstancetest.moc"
