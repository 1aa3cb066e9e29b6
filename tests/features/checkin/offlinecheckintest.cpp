#include "features/checkin/offlinecheckin.h"
#include "awaittask.h"
#include "backendsetup.h"
#include "cachedlists.h"
#include "core/apperror.h"
#include "core/backend/backendreach.h"
#include "core/backend/graphqlgateway.h"
#include "core/storage/offlineswitch.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "core/storage/unsentwork.h"
#include "emulatortest.h"
#include "features/auth/authrepository.h"
#include "features/auth/changepasswordcontroller.h"
#include "features/auth/logincontroller.h"
#include "features/checkin/checkinmessages.h"
#include "features/checkin/checkinoperations.h"
#include "features/checkin/checkinservice.h"
#include "features/checkin/offlinequeue.h"
#include "features/checkin/offlinesender.h"
#include "features/checkin/offlinestatus.h"
#include "features/participants/cache/cacheworker.h"
#include "features/participants/cache/participantcache.h"
#include "features/participants/participantsrepository.h"
#include "features/participants/records/participantjson.h"
#include "testenvironment.h"
#include "ui/dialogs.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString UnknownId = u"00000000-dead-4bee-8000-000000000000"_s;
const QString StoredSubtitle = u"Check-in armazenado localmente"_s;
const QString StoredBody =
    u"Você está offline, o check-in irá sincronizar automaticamente quando reestabelecer a conexão"_s;
const QString CheckedOfflineSubtitle = u"Check-in já realizado"_s;

bool presentInLists(const EventDataController &eventData, const QString &id)
{
    const std::optional<ListedParticipation> listed = eventData.lists()->find(id);
    return listed && listed->entry->isPresent();
}

// The arrival the event's stored cache holds for the participation ("" when none or not there).
QString cachedArrival(const QString &eventId, const QString &id)
{
    const QJsonObject root = cachedListsJson(eventId).value_or(QJsonObject());
    for (const QString &holders : {u"tickets"_s, u"lists"_s}) {
        const QString members = holders == u"tickets"_s ? u"participations"_s : u"invitations"_s;
        for (const QJsonValue holder : root[holders][u"nodes"_s].toArray())
            for (const QJsonValue entry : holder[members][u"nodes"_s].toArray())
                if (entry[u"id"_s].toString() == id)
                    return entry[u"arrived_at"_s].toString();
    }
    return {};
}

QStringList idsOf(const QJsonArray &requests)
{
    QStringList ids;
    for (const QJsonValue request : requests)
        ids.append(request[u"json"_s][u"variables"_s][u"id"_s].toString());
    return ids;
}

} // namespace

// Check-ins at the door while the backend cannot be reached: which failures count as "out of reach",
// the decision from the kept lists, the queue that keeps them, and their sending once it is back.
class OfflineCheckinTest : public EmulatorTest
{
    Q_OBJECT

    static constexpr qint64 ReloadTurnMs = 300;

    std::unique_ptr<EventDataController> m_eventData;
    std::unique_ptr<CheckinOperations> m_operations;
    QList<OperatorMessage> m_messages;

    QString eventId() const { return m_eventData->eventId(); }

    // Checks the participation in as a scan or a row does, and waits for the outcome.
    void checkIn(const QString &id, bool fromLists = false)
    {
        QSignalSpy finished(m_operations.get(), &CheckinOperations::finished);
        m_operations->checkIn(id, {}, fromLists);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    }

    // The absent invitation, then the absent ticket, checked in while the network is cut; the network
    // is back when this returns.
    std::pair<QString, QString> queueTwoWhileCut()
    {
        const QString invitation = fixture(u"absentInvitation"_s);
        const QString ticket = fixture(u"absentTicket"_s);
        m_emulator.setReachable(false);
        checkIn(invitation, true);
        checkIn(ticket);
        m_emulator.setReachable(true);
        return {invitation, ticket};
    }

    // Both check-ins went out once each, in the order they were taken, and both people are in; nothing
    // waits and nothing was refused.
    void verifySentOnceInOrder(const QString &first, const QString &second)
    {
        QCOMPARE(idsOf(m_emulator.requests(u"v2_check_in"_s)), (QStringList{first, second}));
        QVERIFY(OfflineQueue::instance().isEmpty());
        QVERIFY(OfflineQueue::instance().refused().isEmpty());
        QVERIFY(!m_emulator.participation(first)[u"arrived_at"_s].isNull());
        QVERIFY(!m_emulator.participation(second)[u"arrived_at"_s].isNull());
    }

    OperatorMessage lastMessage() const { return m_messages.isEmpty() ? OperatorMessage() : m_messages.last(); }

    void settleBackgroundWork()
    {
        try {
            awaitTask(ParticipantsRepository::instance().load(UnknownId));
        } catch (const AppError &) {
        }
        CacheWorker::instance().run([] {}).waitForFinished();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<Dialogs::OrvoDialogIcon>();
        startEmulator();
    }

    void init()
    {
        startSignedIn();
        // A check-in's reload comes at its turn, a minute after the last lists in the program; a short
        // turn lets these tests see it.
        ParticipantsRepository::setReloadSpacingForTesting(ReloadTurnMs);
        PreferencesStore::instance().setValue(PreferenceKeys::PrintCheckin, u"false"_s);
        OfflineQueue::resetForTesting();
        BackendReach::instance().setOfflineForTesting(false);
        Dialogs::instance()->resultAlertClosed();

        m_eventData = std::make_unique<EventDataController>();
        m_eventData->open(fixture(u"mainEvent"_s));
        QTRY_VERIFY2_WITH_TIMEOUT(m_eventData->participantsState() == EventDataController::ParticipantsLoaded,
                                  qPrintable(m_eventData->participantsErrorMessage()), 20000);
        QTRY_VERIFY(ParticipantCache::contains(eventId()));

        m_messages.clear();
        m_operations = std::make_unique<CheckinOperations>();
        m_operations->setEventData(m_eventData.get());
        connect(m_operations.get(), &CheckinOperations::message, this,
                [this](const OperatorMessage &message) { m_messages.append(message); });
        QVERIFY(m_emulator.clearRequests());
    }

    void cleanup()
    {
        ParticipantsRepository::setReloadSpacingForTesting(0);
        m_emulator.setReachable(true);
        GraphQLGateway::setLimitsForTesting({});
        settleBackgroundWork();
        m_operations.reset();
        if (m_eventData)
            m_eventData->dispose();
        m_eventData.reset();
        OfflineQueue::instance().discardAll();
        OfflineQueue::instance().clearRefused();
        QVERIFY(m_emulator.clearFaults());
    }

    // A failure that leaves the backend's answer unknown goes to the door's own decision; an answer of
    // the backend, a refusal included, never does.
    void onlyNetworkFailuresGoOffline_data()
    {
        QTest::addColumn<QString>("participation");
        QTest::addColumn<QString>("cut");       // a network cut's mode, or "" for none
        QTest::addColumn<QJsonObject>("fault"); // a fault on the check-in, or empty
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("title");

        const auto fault = [](const QString &kind, const QJsonObject &extra = {}) {
            QJsonObject json = extra;
            json.insert(u"kind"_s, kind);
            return json;
        };
        const QString stored = u"Atenção!"_s;
        QTest::newRow("connection closed at once") << u"absentTicket"_s << u"drop"_s << QJsonObject() << true << stored;
        QTest::newRow("a proxy's 503 page") << u"absentTicket"_s << u"http503"_s << QJsonObject() << true << stored;
        QTest::newRow("no answer in time") << u"absentTicket"_s << u"hang"_s << QJsonObject() << true << stored;
        QTest::newRow("HTTP 500") << u"absentTicket"_s << QString() << fault(u"http500"_s) << true << stored;
        QTest::newRow("closed without answer") << u"absentTicket"_s << QString() << fault(u"close"_s) << true << stored;
        QTest::newRow("an HTML page") << u"absentTicket"_s << QString() << fault(u"nonjson"_s) << true << stored;
        QTest::newRow("refused: another event") << u"otherEventTicket"_s << QString() << QJsonObject() << false
                                                << u"Este ingresso pertence a outro evento!"_s;
        QTest::newRow("refused: already in") << u"presentTicket"_s << QString() << QJsonObject() << false
                                             << u"O check-in deste ingresso já foi realizado!"_s;
        QTest::newRow("a GraphQL error") << u"absentTicket"_s << QString()
                                         << fault(u"graphqlError"_s, {{u"message"_s, u"Falhou"_s}}) << false
                                         << u"Atenção"_s;
        QTest::newRow("HTTP 403") << u"absentTicket"_s << QString() << fault(u"http500"_s, {{u"status"_s, 403}})
                                  << false << QString();
    }
    void onlyNetworkFailuresGoOffline()
    {
        QFETCH(QString, participation);
        QFETCH(QString, cut);
        QFETCH(QJsonObject, fault);
        QFETCH(bool, offline);
        QFETCH(QString, title);
        const QString id = fixture(participation);

        if (cut == u"hang"_s)
            GraphQLGateway::setLimitsForTesting({1500ms, GraphQLGateway::MaxAnswerSize});
        if (!cut.isEmpty())
            m_emulator.setReachable(false, cut);
        if (!fault.isEmpty()) {
            QJsonObject extra = fault;
            extra.remove(u"kind"_s);
            extra.insert(u"operation"_s, u"v2_check_in"_s);
            QVERIFY(m_emulator.injectFault(fault[u"kind"_s].toString(), 1, extra));
        }

        checkIn(id);

        QCOMPARE(OfflineQueue::instance().contains(id), offline);
        QCOMPARE(BackendReach::instance().offline(), offline);
        QCOMPARE(lastMessage().kind, OperatorMessage::Kind::ResultAlert);
        if (!title.isEmpty())
            QCOMPARE(lastMessage().title, title);
        if (offline) {
            QCOMPARE(lastMessage().subtitle, StoredSubtitle);
            QCOMPARE(lastMessage().text, StoredBody);
            QVERIFY(presentInLists(*m_eventData, id));
            QVERIFY(!cachedArrival(eventId(), id).isEmpty());
        } else {
            QVERIFY(OfflineQueue::instance().isEmpty());
        }
    }

    // Out of reach, the kept lists decide: listed and out goes in and waits; in already (by the lists
    // or by an earlier check-in here) is told so; not listed is refused. Once the door knows the
    // backend is out of reach it does not wait for the network again.
    void decidesFromTheKeptLists()
    {
        const QString absent = fixture(u"absentTicket"_s);
        const QString present = fixture(u"presentTicket"_s);
        m_emulator.setReachable(false);
        const int totalBefore = m_eventData->present();

        checkIn(absent);
        QCOMPARE(lastMessage().subtitle, StoredSubtitle);
        QCOMPARE(m_eventData->present(), totalBefore + 1);
        QCOMPARE(m_emulator.refusedWhileCut(), 1);

        checkIn(present);
        QCOMPARE(lastMessage().subtitle, CheckedOfflineSubtitle);
        QCOMPARE(lastMessage().icon, Dialogs::OrvoDialogIcon::Error);

        checkIn(absent.toUpper());
        QCOMPARE(lastMessage().subtitle, CheckedOfflineSubtitle);

        checkIn(UnknownId);
        QCOMPARE(lastMessage().text, OfflineCheckin::NotListedMessage);
        QCOMPARE(lastMessage().icon, Dialogs::OrvoDialogIcon::Error);

        QCOMPARE(m_emulator.refusedWhileCut(), 1);
        QCOMPARE(OfflineQueue::instance().count(), 1);
        QCOMPARE(OfflineQueue::instance().entries().first().participationId, absent);
        QCOMPARE(m_eventData->present(), totalBefore + 1);
        QCOMPARE(OfflineStatus().waitingText(), u"1 check-in aguardando conexão"_s);
        // The backend never heard of it.
        m_emulator.setReachable(true);
        QVERIFY(m_emulator.participation(absent)[u"arrived_at"_s].isNull());
    }

    // Back online, the waiting check-ins go out one at a time in the order they were taken, each once,
    // and the lists are loaded again after the last.
    void sendsEachOnceInOrderWhenBack()
    {
        const auto [invitation, ticket] = queueTwoWhileCut();
        QCOMPARE(OfflineQueue::instance().count(), 2);
        QVERIFY(m_emulator.clearRequests());
        awaitTask(OfflineSender::instance().sendWaiting());

        verifySentOnceInOrder(invitation, ticket);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(!m_emulator.requests(u"EventLists"_s).isEmpty());
        QVERIFY(!BackendReach::instance().offline());

        // Nothing is left to send a second time.
        awaitTask(OfflineSender::instance().sendWaiting());
        QCOMPARE(m_emulator.requests(u"v2_check_in"_s).size(), 2);
    }

    // An answer lost on the way leaves the check-in queued; sent again, the backend's "already
    // checked in" is our own check-in and it leaves the queue as done, not refused.
    void lostAnswerIsSentAgainAndCountsAsDone()
    {
        const QString id = fixture(u"absentTicket"_s);
        BackendReach::instance().setOfflineForTesting(true);
        checkIn(id);
        QCOMPARE(OfflineQueue::instance().count(), 1);

        BackendReach::instance().setOfflineForTesting(false);
        QVERIFY(m_emulator.injectFault(u"closeAfter"_s, 1, {{u"operation"_s, u"v2_check_in"_s}}));
        awaitTask(OfflineSender::instance().sendWaiting());
        QCOMPARE(OfflineQueue::instance().count(), 1);
        QCOMPARE(OfflineQueue::instance().entries().first().attempts, 1);
        QVERIFY(!m_emulator.participation(id)[u"arrived_at"_s].isNull());

        awaitTask(OfflineSender::instance().sendWaiting());
        QVERIFY(OfflineQueue::instance().isEmpty());
        QVERIFY(OfflineQueue::instance().refused().isEmpty());
        QCOMPARE(m_emulator.requests(u"v2_check_in"_s).size(), 2);
    }

    // Checked in at another door meanwhile: the backend refuses ours, and the operator finds the
    // person with the backend's reason in the refused list until it is cleared.
    void refusedAtSendingIsListedWithTheReason()
    {
        const QString id = fixture(u"absentTicket"_s);
        BackendReach::instance().setOfflineForTesting(true);
        checkIn(id);
        const QString name = OfflineQueue::instance().entries().first().participantName;
        QVERIFY(!name.isEmpty());

        BackendReach::instance().setOfflineForTesting(false);
        const CheckinEntity otherDoor = awaitTask(CheckinService::sendCheckIn(id, eventId()));
        QVERIFY(!otherDoor.isError());
        awaitTask(OfflineSender::instance().sendWaiting());

        QVERIFY(OfflineQueue::instance().isEmpty());
        OfflineStatus status;
        QCOMPARE(status.refused().size(), 1);
        const OfflineRow row = status.refused().first().value<OfflineRow>();
        QCOMPARE(row.name, name);
        QVERIFY2(row.reason.startsWith(u"O check-in deste ingresso já foi realizado em "_s), qPrintable(row.reason));

        // Kept across a restart, until the operator clears it.
        PreferencesStore::resetForTesting();
        OfflineQueue::resetForTesting();
        QCOMPARE(OfflineQueue::instance().refused().size(), 1);
        status.clearRefused();
        OfflineQueue::resetForTesting();
        QVERIFY(OfflineQueue::instance().refused().isEmpty());
    }

    // Two check-ins taken offline; the backend ends every session before they go out. They are not
    // refusals: they stay queued through the automatic sign-out and a restart, nothing is sent while
    // nobody is signed in, and the same account's next sign-in sends each once, in order.
    void sessionEndedKeepsTheQueueForTheSameAccount()
    {
        const auto [invitation, ticket] = queueTwoWhileCut();
        QVERIFY(m_emulator.expireSessions());
        QVERIFY(m_emulator.clearRequests());

        awaitTask(OfflineSender::instance().sendWaiting());
        QCOMPARE(m_emulator.requests(u"v2_check_in"_s).size(), 1);
        QCOMPARE(OfflineQueue::instance().count(), 2);
        QVERIFY(OfflineQueue::instance().refused().isEmpty());
        QVERIFY(OfflineSender::instance().waitingForSignIn());
        QCOMPARE(OfflineStatus().waitingText(), u"2 check-ins aguardando novo login"_s);
        // Stopped at the first: the rest are not asked of a backend that has no session for them.
        awaitTask(OfflineSender::instance().sendWaiting());
        QCOMPARE(m_emulator.requests(u"v2_check_in"_s).size(), 1);

        // The home screen's session check finds the session rejected and signs out.
        awaitTask(AuthRepository::endSession(nullptr));
        QVERIFY(!PreferencesStore::instance().contains(PreferenceKeys::Email));
        PreferencesStore::resetForTesting();
        OfflineQueue::resetForTesting();
        QCOMPARE(OfflineQueue::instance().count(), 2);
        QCOMPARE(UnsentWork::instance().countInAll(), 2);
        QCOMPARE(LoginController().waitingCheckinsText(), u"2 check-ins aguardando novo login"_s);
        awaitTask(OfflineSender::instance().sendWaiting());
        QCOMPARE(m_emulator.requests(u"v2_check_in"_s).size(), 1);
        QVERIFY(m_emulator.participation(ticket)[u"arrived_at"_s].isNull());
        QVERIFY(m_emulator.participation(invitation)[u"arrived_at"_s].isNull());

        QVERIFY(BackendSetup::signInDemo());
        QVERIFY(!OfflineSender::instance().waitingForSignIn());
        QVERIFY(m_emulator.clearRequests());
        awaitTask(OfflineSender::instance().sendWaiting());
        verifySentOnceInOrder(invitation, ticket);
        if (QTest::currentTestFailed())
            return;
    }

    // Ana's check-in waits through her automatic sign-out; the doorman who signs in next neither
    // sends it nor can let it go, and is told whose it is. Ana's next sign-in sends it.
    void anotherAccountsCheckinsWaitForTheirOwnSignIn()
    {
        const QString ticket = fixture(u"absentTicket"_s);
        m_emulator.setReachable(false);
        checkIn(ticket);
        m_emulator.setReachable(true);
        QVERIFY(m_emulator.expireSessions());
        awaitTask(AuthRepository::endSession(nullptr));

        LoginController doorman;
        awaitTask(doorman.signInTask(u"portaria@example.com"_s, u"orvo1234"_s));
        QCOMPARE(doorman.state(), LoginController::LoginSucceeded);
        QVERIFY(m_emulator.clearRequests());
        awaitTask(OfflineSender::instance().sendWaiting());
        QVERIFY(m_emulator.requests(u"v2_check_in"_s).isEmpty());
        QCOMPARE(OfflineStatus().waitingText(), u"1 check-in de ana.ribeiro@example.com aguardando novo login"_s);
        QCOMPARE(OfflineStatus().waiting().first().value<OfflineRow>().reason,
                 u"Aguardando login de ana.ribeiro@example.com"_s);
        // Nothing of the doorman's own would be lost: "Sair" asks nothing, and keeps Ana's.
        QCOMPARE(UnsentWork::instance().count(), 0);
        awaitTask(AuthRepository::signOutAndForget(AuthRepository::WaitingWork::LetGo));
        QCOMPARE(OfflineQueue::instance().count(), 1);

        QVERIFY(BackendSetup::signInDemo());
        QCOMPARE(UnsentWork::instance().count(), 1);
        awaitTask(OfflineSender::instance().sendWaiting());
        QCOMPARE(idsOf(m_emulator.requests(u"v2_check_in"_s)), QStringList{ticket});
        QVERIFY(OfflineQueue::instance().isEmpty());
        QVERIFY(!m_emulator.participation(ticket)[u"arrived_at"_s].isNull());
    }

    // A sign-out the operator agreed to, with a check-in on its way: the check-ins are let go in
    // memory and in the store, and the answer that comes back afterwards writes nothing back and
    // undoes nothing at the backend.
    void lettingGoWhileOneIsOnItsWayLeavesNoTrace()
    {
        queueTwoWhileCut();
        QVERIFY(m_emulator.clearRequests());
        QVERIFY(m_emulator.injectFault(u"delay"_s, 1, {{u"ms"_s, 1500}, {u"operation"_s, u"v2_check_in"_s}}));

        QCoro::Task<> pass = OfflineSender::instance().sendWaiting();
        QTRY_COMPARE_WITH_TIMEOUT(m_emulator.requests(u"v2_check_in"_s).size(), 1, 10000);
        AuthRepository::forgetSignedInUser(AuthRepository::WaitingWork::LetGo);
        awaitTask(std::move(pass));

        QVERIFY(OfflineQueue::instance().isEmpty());
        PreferencesStore::resetForTesting();
        OfflineQueue::resetForTesting();
        QVERIFY(OfflineQueue::instance().isEmpty());
        QVERIFY(m_emulator.requests(u"undo_check_in"_s).isEmpty());
        QCOMPARE(m_emulator.requests(u"v2_check_in"_s).size(), 1);
    }

    // The change-password sign-out goes the same road as "Sair": what the operator agreed to let go
    // is gone from memory and from the store, and nothing of it is sent later.
    void passwordChangeLetsGoWhatWasAgreed()
    {
        const QString ticket = fixture(u"absentTicket"_s);
        m_emulator.setReachable(false);
        checkIn(ticket);
        m_emulator.setReachable(true);

        ChangePasswordController change;
        change.setProperty("currentPassword", u"orvo1234"_s);
        change.setProperty("newPassword", u"nova-senha-1"_s);
        change.setProperty("confirmation", u"nova-senha-1"_s);
        QCOMPARE(change.unsentCheckins(), 1);
        QVERIFY(m_emulator.clearRequests());
        awaitTask(change.saveTask());
        QVERIFY(change.errorMessage().isEmpty());
        QCOMPARE(m_emulator.requests(u"sign_out"_s).size(), 1);

        QVERIFY(OfflineQueue::instance().isEmpty());
        PreferencesStore::resetForTesting();
        OfflineQueue::resetForTesting();
        QVERIFY(OfflineQueue::instance().isEmpty());
        LoginController login;
        awaitTask(login.signInTask(u"ana.ribeiro@example.com"_s, u"nova-senha-1"_s));
        QCOMPARE(login.state(), LoginController::LoginSucceeded);
        awaitTask(OfflineSender::instance().sendWaiting());
        QVERIFY(m_emulator.requests(u"v2_check_in"_s).isEmpty());
    }

    // An undo of a check-in that still waits never reaches the backend: it simply leaves the queue.
    void undoOfAWaitingCheckinStaysHere()
    {
        const QString id = fixture(u"absentTicket"_s);
        m_emulator.setReachable(false);
        checkIn(id);
        QVERIFY(presentInLists(*m_eventData, id));
        QVERIFY(ParticipantJson::lenientDate(cachedArrival(eventId(), id)));
        const int refusedBefore = m_emulator.refusedWhileCut();

        QSignalSpy finished(m_operations.get(), &CheckinOperations::finished);
        m_operations->undoCheckIn(id);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);

        QCOMPARE(lastMessage().text, CheckinOperations::UndoneNotice);
        QVERIFY(OfflineQueue::instance().isEmpty());
        QVERIFY(!presentInLists(*m_eventData, id));
        QVERIFY(!ParticipantJson::lenientDate(cachedArrival(eventId(), id)));
        QCOMPARE(m_emulator.refusedWhileCut(), refusedBefore);
    }

    // The queue is read back whole and in order from the store after a restart; an entry that is not
    // a check-in is left alone and never sent.
    void queueSurvivesARestart()
    {
        m_emulator.setReachable(false);
        checkIn(fixture(u"absentTicket"_s));
        checkIn(fixture(u"absentInvitation"_s), true);
        const QList<QueuedCheckin> before = OfflineQueue::instance().entries();
        QCOMPARE(before.size(), 2);
        PreferencesStore::instance().setValue(OfflineQueue::keyOf(u"broken"_s), u"{not json"_s);
        PreferencesStore::instance().setValue(OfflineQueue::keyOf(u"elsewhere"_s),
                                              u"{\"participationId\":\"other\",\"eventId\":\"e\","
                                              "\"takenAt\":\"2026-01-01T00:00:00.000Z\",\"sequence\":9}"_s);

        PreferencesStore::resetForTesting();
        OfflineQueue::resetForTesting();

        QCOMPARE(OfflineQueue::instance().entries(), before);
        QVERIFY(before.first().sequence < before.last().sequence);
        QVERIFY(before.last().fromLists);
        PreferencesStore::instance().remove(OfflineQueue::keyOf(u"broken"_s));
        PreferencesStore::instance().remove(OfflineQueue::keyOf(u"elsewhere"_s));
    }

    // Switched off, a check-in without the backend fails as it always did: nothing is kept.
    void switchedOffTheDoorWaitsForTheBackend()
    {
        OfflineSwitch::set(false);
        const QString id = fixture(u"absentTicket"_s);
        m_emulator.setReachable(false);
        checkIn(id);
        QVERIFY(OfflineQueue::instance().isEmpty());
        QCOMPARE(lastMessage().text, CheckinMessages::NotConfirmedBody);
        QVERIFY(!presentInLists(*m_eventData, id));
        OfflineSwitch::set(true);
    }

    // Out of reach with nothing waiting, the sender still asks the backend now and then, so the door
    // notices by itself that it is back. (Last: once started, the sender keeps watching.)
    void aProbeFindsTheBackendBack()
    {
        m_emulator.setReachable(false);
        BackendReach::instance().setOfflineForTesting(true);
        OfflineSender::instance().setRetryInterval(300);
        OfflineSender::instance().start();
        QTest::qWait(1000);
        QVERIFY(BackendReach::instance().offline());
        QVERIFY(m_emulator.refusedWhileCut() > 0);

        m_emulator.setReachable(true);
        QTRY_VERIFY_WITH_TIMEOUT(!BackendReach::instance().offline(), 5000);
        QVERIFY(!m_emulator.requests(u"probe"_s).isEmpty());
        OfflineSender::instance().setRetryInterval(OfflineSender::RetryIntervalMs);
    }
};

QTEST_GUILESS_MAIN(OfflineCheckinTest)
#include "offlinecheckintest.moc"
