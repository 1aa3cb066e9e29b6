/*
 * Drives the participant details service against an emulated backend and checks both what a load
 * returns and what was sent to get it. The class starts the emulator once, and init signs in again
 * before each case. A case takes an id from the emulator's fixtures, awaits the service's load,
 * then reads the requests and webhooks the emulator recorded. The flag given to load has to match
 * the kind of record behind the id.
 */
#include "features/participants/participantdetailsservice.h"
#include "awaittask.h"
#include "backendemulator.h"
#include "backendsetup.h"
#include "core/apperror.h"
#include "core/backend/graphqlgateway.h"
#include "emulatortest.h"
#include "messagecapture.h"
#include "testenvironment.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class ParticipantDetailsServiceTest : public EmulatorTest
{
    Q_OBJECT

    // A check-in made behind the service's back, as another entrance would.
    void checkInElsewhere(const QString &participationId)
    {
        // The mutation is sent through a data source of the check-in kind and not through the
        // service under test, so the service is not told that a record it holds has changed.
        const QString document = u"mutation v2_check_in($id: String!, $event_id: String!) { "
                                 u"v2_check_in(input: {id: $id, event_id: $event_id}) { __typename } }"_s;
        QJsonObject variables;
        variables.insert(u"id"_s, participationId);
        variables.insert(u"event_id"_s, m_emulator.fixture(u"mainEvent"_s));
        const GraphQLResult result = awaitTask(DataSource(GraphQLGateway::Kind::Checkin).mutate(document, variables));
        // QVERIFY returns from this helper alone: after a failed mutation the case is marked as
        // failed, but the caller's next lines still run.
        QVERIFY(!result.hasException());
    }

private Q_SLOTS:
    void initTestCase() { startEmulator(); }

    void init() { startSignedIn(); }

    void loadsEachKind_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("isInvitation");
        QTest::addColumn<QString>("nodeType");
        QTest::newRow("ticket participation") << u"presentTicket"_s << false << u"PARTICIPATION_THROUGH_TICKET"_s;
        QTest::newRow("list invitation") << u"hostWithGuests"_s << true << u"INVITATION"_s;
    }

    void loadsEachKind()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, isInvitation);
        QFETCH(QString, nodeType);
        const QString id = m_emulator.fixture(fixture);
        ParticipantDetailsService service;
        service.initialise();
        const Participant p = awaitTask(service.load(id, isInvitation));
        QCOMPARE(p.id, id);
        QVERIFY(!p.name.isEmpty());

        // Asking by operation name keeps requests of other operations out of the count of one.
        const QJsonArray requests = m_emulator.requests(u"InvitationDetails"_s);
        QCOMPARE(requests.size(), 1);
        const QJsonObject body = requests.first()[u"json"_s].toObject();
        // The whole variables object is compared, so an additional variable would fail here. The
        // kind is not a variable: it stands in the query text as node_type.
        QCOMPARE(body[u"variables"_s].toObject(), (QJsonObject{{u"participationId"_s, id}}));
        QVERIFY(body[u"query"_s].toString().contains(u"node_type: "_s + nodeType));
        if (isInvitation) {
            QVERIFY(p.guestCount >= 2);
            QCOMPARE(p.guestsIds.size(), p.guestCount);
            // An invitation has neither a WhatsApp number nor a form submission; both must be
            // null, not empty values.
            QCOMPARE(p.whatsappNumber, std::nullopt);
            QCOMPARE(p.formSubmission, std::nullopt);
        } else {
            QVERIFY(p.participanChannelName && !p.participanChannelName->isEmpty());
            QVERIFY(p.checked);
            QVERIFY(p.isPresent());
            QVERIFY(p.formSubmission);
        }
    }

    void wrongKindFailsWithoutReports()
    {
        ParticipantDetailsService service;
        service.initialise();
        try {
            // The id is a list invitation's while false asks for a ticket participation, so load
            // must throw and not return a half-filled record.
            awaitTask(service.load(m_emulator.fixture(u"absentInvitation"_s), false));
            QFAIL("a list invitation loaded as a ticket participation");
        } catch (const AppError &e) {
            QVERIFY2(e.toString().startsWith(u"Exception: "_s), qPrintable(e.toString()));
        }
        // A failed load stores nothing; otherwise the next load of this id could be answered from
        // a bad record.
        QCOMPARE(service.loaded(m_emulator.fixture(u"absentInvitation"_s)), std::nullopt);
        QVERIFY(m_emulator.webhooks().isEmpty());
    }

    // The failure carries the operator's message; its technical account goes to the developer log.
    void networkFailureGivesTheConnectionMessage()
    {
        // The fault is bound to the details operation and must be in place before the load sends
        // it.
        QVERIFY(m_emulator.injectFault(u"http500"_s, 1, {{u"operation"_s, u"InvitationDetails"_s}}));
        ParticipantDetailsService service;
        // Messages are collected from here on, so the capture has to exist before the load fails.
        MessageCapture capture;
        try {
            awaitTask(service.load(m_emulator.fixture(u"absentTicket"_s), false));
            QFAIL("a failed request loaded");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), u"Falha de conexão. Verifique sua internet."_s);
        }
        QVERIFY2(capture.contains(u"OperationException(linkException: ServerException(statusCode: 500"_s),
                 qPrintable(capture.joined()));
        QVERIFY(m_emulator.webhooks().isEmpty());
    }

    void secondLoadAnswersAtOnceAndRefreshes()
    {
        const QString id = m_emulator.fixture(u"absentTicket"_s);
        ParticipantDetailsService service;
        service.initialise();
        const Participant first = awaitTask(service.load(id, false));
        QVERIFY(!first.isPresent());

        checkInElsewhere(id);
        // Drops the requests of the first load and of the check-in, leaving the count at the end
        // to the second load.
        m_emulator.clearRequests();
        const Participant second = awaitTask(service.load(id, false));
        QCOMPARE(second, first); // the stored record, not the new state
        // The refresh reaches the backend and replaces the stored record.
        QTRY_VERIFY(service.loaded(id) && service.loaded(id)->isPresent());
        // One request in total: the stored record did not replace the refresh, and the refresh ran
        // once.
        QCOMPARE(m_emulator.requests(u"InvitationDetails"_s).size(), 1);
    }

    void guestThroughLoadInvitation()
    {
        // A guest is loaded through a static method, with no service object and so no stored
        // record to answer from.
        const Participant guest =
            awaitTask(ParticipantDetailsService::loadInvitation(m_emulator.fixture(u"absentGuest"_s)));
        QCOMPARE(guest.id, m_emulator.fixture(u"absentGuest"_s));
        QCOMPARE(guest.guestCount, 0);
        QCOMPARE(guest.whatsappNumber, std::nullopt);
        QCOMPARE(guest.address, std::nullopt);
        QCOMPARE(guest.gender, std::nullopt);
        QVERIFY(!guest.isPresent());
    }

    void nullNodeFails()
    {
        ParticipantDetailsService service;
        // The id is well formed but has no record behind it. The load must throw an AppError, as
        // an empty Participant would look like a real person without a name.
        QVERIFY_THROWS_EXCEPTION(AppError, awaitTask(service.load(u"00000000-0000-4000-8000-000000000000"_s, true)));
    }
};

// A main with a QCoreApplication: the waits above have their event loop, and no display is needed.
QTEST_GUILESS_MAIN(ParticipantDetailsServiceTest)
#include "participantdetailsservicetest.moc"
