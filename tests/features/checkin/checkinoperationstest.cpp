/*
 * Runs check-ins and undos against an emulated backend and follows each result to where it ends
 * up: the returned entity, the operator's alert or notice, the stored cache, the event page's
 * lists, the label print, the sounds and the requests sent. Before each row init() signs in, sets
 * the preferences and opens the main event; cleanup() lets the background reload run out before
 * the next row. Tests about the entity or the cache call CheckinService directly, those about the
 * page go through CheckinOperations. Preferences, dialogs, repository and cache worker are shared
 * by the whole program, so a value changed there lasts until something sets it back.
 */
#include "features/checkin/checkinoperations.h"
#include "awaittask.h"
#include "backendemulator.h"
#include "backendsetup.h"
#include "cachedlists.h"
#include "core/apperror.h"
#include "core/backend/backendreach.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "emulatortest.h"
#include "features/checkin/checkinfeedback.h"
#include "features/checkin/checkinmessages.h"
#include "features/checkin/checkinservice.h"
#include "features/participants/cache/cacheworker.h"
#include "features/participants/cache/participantcache.h"
#include "features/participants/participantsrepository.h"
#include "features/participants/records/participantjson.h"
#include "messagecapture.h"
#include "orvoqml.h"
#include "testenvironment.h"
#include "ui/dialogs.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace Qt::StringLiterals;

// For the preference column of printFollowsThePreference_data, where an unset optional means that
// the preference is not stored at all.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Names no participation and no event of the backend. Tests use it as a person who can't be found,
// and settleBackgroundWork() as an event to switch to.
const QString UnknownId = u"00000000-dead-4bee-8000-000000000000"_s;
const QString PermissionText = CheckinMessages::PermissionText;
// Stands in the kind column where an icon would, in rows that expect a success and so no alert.
constexpr int NoAlert = -1;

// One participation in the event's stored cache: whether it is there, and its arrival as stored.
struct Cached
{
    // Tells "not in the cache" from "in the cache without an arrival"; arrivedAt alone is null in
    // both cases.
    bool found = false;
    // Kept as the raw JSON value so that a test can ask whether a text is stored at all, through
    // isString(), before it looks at what the text says.
    QJsonValue arrivedAt;
};

// Reads the stored copy of an event's lists and looks for one person, first among the ticket
// holders, then among the guest-list invitations. An event without a stored copy gives an empty
// object, so the result is simply not found.
Cached cached(const QString &eventId, const QString &id)
{
    const QJsonObject root = cachedListsJson(eventId).value_or(QJsonObject());
    // Both halves of the cache have the same shape, holders with nodes that have members with
    // nodes, so one search serves both. A missing key reads as an empty array and ends the loop.
    // Whole identifiers are compared, so a person who shares just the first characters doesn't
    // match.
    const auto seek = [&](const QString &holders, const QString &members) -> Cached {
        for (const QJsonValue holder : root[holders][u"nodes"_s].toArray())
            for (const QJsonValue entry : holder[members][u"nodes"_s].toArray())
                if (entry[u"id"_s].toString() == id)
                    return {true, entry[u"arrived_at"_s]};
        return {};
    };
    const Cached ticket = seek(u"tickets"_s, u"participations"_s);
    return ticket.found ? ticket : seek(u"lists"_s, u"invitations"_s);
}

// Whether the person shows as present in the event page's lists.
bool presentInLists(const EventDataController &eventData, const QString &id)
{
    // Needs lists that are loaded, since the pointer is followed without a check. The first entry
    // with the identifier decides.
    for (const TicketType &ticket : eventData.lists()->tickets)
        for (const ParticipationEntry &entry : ticket.participations)
            if (entry.id() == id)
                return entry.isPresent();
    for (const GuestList &list : eventData.lists()->lists)
        for (const ParticipationEntry &entry : list.invitations)
            if (entry.id() == id)
                return entry.isPresent();
    // An identifier found nowhere gives false too, so false means "not shown as present" and not
    // "listed but absent".
    return false;
}

// The first `count` ticket holders of the lists not yet in.
QStringList absentHolders(const EventLists &lists, qsizetype count)
{
    // The result can be shorter than asked for when too few people are absent; the callers compare
    // its size before they go on. Once enough are collected the loops run on without adding.
    QStringList absent;
    for (const TicketType &ticket : lists.tickets)
        for (const ParticipationEntry &entry : ticket.participations)
            if (!entry.isPresent() && absent.size() < count)
                absent.append(entry.id());
    return absent;
}

// How many of the people are in, in the lists.
qsizetype presentAmong(const EventLists &lists, const QStringList &ids)
{
    // Each match adds 1. Somebody missing from the lists adds nothing, so a total equal to the
    // number of identifiers shows that they are all listed and in.
    qsizetype in = 0;
    for (const TicketType &ticket : lists.tickets)
        for (const ParticipationEntry &entry : ticket.participations)
            in += ids.contains(entry.id()) && entry.isPresent();
    return in;
}

// Stands in for the loudspeaker: keeps the sounds asked for.
class RecordingSpeaker final : public CheckinSpeaker
{
public:
    // The list belongs to the test and is written through a bare pointer, so it has to outlive the
    // speaker.
    explicit RecordingSpeaker(QList<int> *played) : m_played(played) {}
    void play(Sound sound) override { m_played->append(int(sound)); }

private:
    QList<int> *m_played;
};

// One call to the label print starter, kept with its arguments in the order in which the starter
// receives them.
struct Print
{
    QString participationId;
    bool fromLists = true;
    LabelOverrides overrides;
};

} // namespace

// The helpers above the slots are plain private methods, so QTest doesn't run them as tests.
// initTestCase() runs once for the class; init() and cleanup() run around each data row, so a
// table of ten rows opens the event ten times.
class CheckinOperationsTest : public EmulatorTest
{
    Q_OBJECT

    static constexpr qint64 ReloadTurnMs = 300;

    // Owned here, while the operations get just the bare pointer. Each test keeps its operations
    // in a local variable, so they are gone before cleanup() resets this.
    std::unique_ptr<EventDataController> m_eventData;

    // A fixture's identifier, or the text itself when it names none.
    QString idOf(const QString &name)
    {
        // This lets one data column hold both fixture names and raw identifiers: "absentTicket" is
        // looked up, UnknownId passes through as it is. A misspelt fixture name would therefore go
        // to the backend as an identifier.
        const QString id = m_emulator.fixture(name);
        return id.isEmpty() ? name : id;
    }

    // Opens the event page's data and waits until its participants are shown and cached.
    void openEvent(const QString &eventId)
    {
        // Replaces the controller of an event opened before; a test that opens a second one
        // disposes of the first beforehand.
        m_eventData = std::make_unique<EventDataController>();
        m_eventData->open(eventId);
        // Waits for either end state, so an event whose participants can't be read doesn't have to
        // run into the timeout.
        QTRY_VERIFY(m_eventData->participantsState() == EventDataController::ParticipantsLoaded
                    || m_eventData->participantsState() == EventDataController::ParticipantsError);
        // The event's own data has a state apart from that of the participants, so it is waited
        // for separately.
        QTRY_COMPARE(m_eventData->eventState() == EventDataController::EventDataLoading, false);
        // Shown lists don't prove that the stored copy is written yet. Without this wait a test
        // could read the cache too early; after an error there are no lists to wait for.
        if (m_eventData->participantsState() == EventDataController::ParticipantsLoaded)
            QTRY_VERIFY(ParticipantCache::contains(eventId));
    }

    // Keeps the backend's lists away, so what the check-in wrote to the cache stays to be read (and
    // the reload after it shows as a request).
    void offlineLists()
    {
        // The large count makes the fault outlast the reloads of one test; cleanup() takes it
        // away. A reload that got through would put the backend's lists over what the check-in
        // itself had written.
        QVERIFY(m_emulator.injectFault(u"http500"_s, 1000, {{u"operation"_s, u"EventLists"_s}}));
        // Clearing the request log last means that an EventLists request seen later comes from the
        // check-in under test.
        QVERIFY(m_emulator.clearRequests());
    }

    // Splits a row's fault into the arguments of the emulator: kind becomes the fault's name, the
    // other keys go along as details. {kind: checkinCode, code: checked} is injected as
    // "checkinCode" with {code: checked, operation: v2_check_in}. An empty object means that the
    // backend answers normally.
    void injectCheckinFault(const QJsonObject &fault)
    {
        if (fault.isEmpty())
            return;
        QJsonObject extra = fault;
        extra.remove(u"kind"_s);
        // Without an operation the fault is aimed at the check-in request, so that a list download
        // doesn't use it up.
        if (!extra.contains(u"operation"_s))
            extra.insert(u"operation"_s, u"v2_check_in"_s);
        // Set up for a single use: it meets the next check-in, and one that follows is answered
        // normally.
        QVERIFY(m_emulator.injectFault(fault[u"kind"_s].toString(), 1, extra));
    }

    // Builds the operations the way the page does, with the event data, an optional screen and the
    // connection that turns their messages into dialogs. Without that connection the spies on
    // Dialogs would see nothing.
    std::unique_ptr<CheckinOperations> operations(QObject *screen = nullptr)
    {
        auto ops = std::make_unique<CheckinOperations>();
        ops->setEventData(m_eventData.get());
        ops->setScreen(screen);
        // As the event page does.
        connect(ops.get(), &CheckinOperations::message, Dialogs::instance(), &Dialogs::show);
        return ops;
    }

    // The reload a check-in starts runs on after it; its late answer must not land in the next test's
    // cache or lists. With another event current the repository drops it, and the worker's queue is
    // emptied behind it.
    void settleBackgroundWork()
    {
        // The load is there for its side effect of making another event current. No event has this
        // identifier, so an AppError is expected and dropped; an exception of another type would
        // still get out.
        try {
            awaitTask(ParticipantsRepository::instance().load(UnknownId));
        } catch (const AppError &) {
        }
        // An empty job at the end of the queue: once it has finished, the jobs put in before it
        // have finished too.
        CacheWorker::instance().run([] {}).waitForFinished();
        // Delivers what those jobs posted to this thread while the objects that receive it still
        // exist.
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Lets the signal spies store the icon argument of the alert signal and hand it back as
        // its enum type.
        qRegisterMetaType<Dialogs::OrvoDialogIcon>();
        startEmulator();
    }

    void init()
    {
        // Signing in comes first because it changes preferences; the values set below would be
        // overwritten if the order were turned round.
        startSignedIn();
        // A check-in's reload comes at its turn, a minute after the last lists in the program; a short
        // turn lets these tests see it.
        ParticipantsRepository::setReloadSpacingForTesting(ReloadTurnMs);
        // Signing in switches label printing on; the tests about printing switch it on themselves.
        PreferencesStore::instance().setValue(PreferenceKeys::PrintCheckin, u"false"_s);
        // These tests are about the door that waits for the backend; offlinecheckintest covers the
        // door that goes on without it.
        PreferencesStore::instance().setValue(PreferenceKeys::CheckinOffline, u"false"_s);
        // This state is shared by the whole program, and rows that cut the connection on purpose
        // run before others. Each row starts with the backend counted as reachable.
        BackendReach::instance().setOfflineForTesting(false);
        // An alert counted as still open would swallow the next one, as
        // secondAlertIsDroppedWhileOneIsOpen shows, and the tests that expect one alert would see
        // none.
        Dialogs::instance()->resultAlertClosed(); // no screen here closes the alerts
        openEvent(fixture(u"mainEvent"_s));
        // Opening the event sends requests of its own. Dropping them here lets the tests count
        // from zero.
        QVERIFY(m_emulator.clearRequests());
    }

    void cleanup()
    {
        ParticipantsRepository::setReloadSpacingForTesting(0);
        // Done while the controller still exists and before the faults are cleared, so that the
        // reload of this row ends under the conditions of this row.
        settleBackgroundWork();
        // The pointer is still null when init() stopped before it reached openEvent().
        if (m_eventData)
            m_eventData->dispose();
        m_eventData.reset();
        // Needed because offlineLists() leaves a fault with many uses to go, and a fault that was
        // injected but never met would otherwise wait for a later request.
        QVERIFY(m_emulator.clearFaults());
    }

    // Each answer the backend can give a check-in, what it becomes, and what the operator is shown.
    void answersBecomeEntitiesAndAlerts_data()
    {
        QTest::addColumn<QString>("participation");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("message"); // empty: a success
        QTest::addColumn<QString>("code");    // empty: none
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        // Just the start of the body is compared: the text for a ticket already checked in goes on
        // with the time of that check-in, which the row can't know.
        QTest::addColumn<QString>("bodyStart");

        using Icon = Dialogs::OrvoDialogIcon;
        const QString main = u"mainEvent"_s;
        const QString validation = u"Validation Error"_s;
        // Makes the backend refuse an otherwise good ticket with a chosen code. Without errors the
        // key is left out of the fault, and those rows expect the body "[]".
        const auto forced = [](const QString &code, const QJsonArray &errors = {}) {
            QJsonObject fault{{u"kind"_s, u"checkinCode"_s}, {u"code"_s, code}};
            if (!errors.isEmpty())
                fault.insert(u"errors"_s, errors);
            return fault;
        };

        QTest::newRow("success") << u"absentTicket"_s << main << QJsonObject() << QString() << QString() << NoAlert
                                 << QString() << QString() << QString();
        // The refusals from here to the row without a role in the event come from the state of the
        // ticket itself, so no fault is injected for them.
        QTest::newRow("checked") << u"presentTicket"_s << main << QJsonObject() << validation << u"checked"_s
                                 << int(Icon::Error) << u"O check-in deste ingresso já foi realizado!"_s << QString()
                                 << u"[O check-in deste ingresso já foi realizado em "_s;
        QTest::newRow("wrong_event") << u"otherEventTicket"_s << main << QJsonObject() << validation << u"wrong_event"_s
                                     << int(Icon::Warning) << u"Este ingresso pertence a outro evento!"_s << QString()
                                     << u"[Este ingresso pertence a outro evento.]"_s;
        QTest::newRow("unknown_error") << u"cancelledTicket"_s << main << QJsonObject() << validation
                                       << u"unknown_error"_s << int(Icon::Error) << u"Ingresso cancelado!"_s
                                       << QString() << u"[Este ingresso foi cancelado.]"_s;
        QTest::newRow("invalid") << u"invalidTicket"_s << main << QJsonObject() << validation << u"invalid"_s
                                 << int(Icon::Error) << u"Ingresso inválido!"_s << QString()
                                 << u"[Este ingresso não é válido.]"_s;
        QTest::newRow("no role in the event: permission text under the default entry")
            << u"noManagementTicket"_s << u"noManagementEvent"_s << QJsonObject() << validation << u"unauthorized"_s
            << int(Icon::Warning) << CheckinMessages::UnauthorizedTitle << QString() << u'[' + PermissionText + u']';
        // The permission text wins over the code for the title but not for the icon, which stays
        // the one of "checked". It is the second entry and has "Aviso: " in front, so it has to be
        // found inside a text and not just as a whole one.
        QTest::newRow("checked with the permission text")
            << u"absentTicket"_s << main << forced(u"checked"_s, {u"Erro:"_s, u"Aviso: "_s + PermissionText})
            << validation << u"checked"_s << int(Icon::Error) << CheckinMessages::UnauthorizedTitle << QString()
            << u"[Erro:, Aviso: "_s + PermissionText + u']';
        // The code picks the success icon, yet the answer came as ValidationErrors, so the entity
        // still counts as an error with the validation message. The same holds for undo_checkin.
        QTest::newRow("checkin_success as a refusal")
            << u"absentTicket"_s << main << forced(u"checkin_success"_s) << validation << u"checkin_success"_s
            << int(Icon::Success) << u"Check-in realizado!"_s << QString() << u"[]"_s;
        QTest::newRow("undo_checkin") << u"absentTicket"_s << main << forced(u"undo_checkin"_s) << validation
                                      << u"undo_checkin"_s << int(Icon::Success) << u"Check-in desfeito!"_s
                                      << u"O check-in do participante foi\n desfeito com sucesso!"_s << u"[]"_s;
        QTest::newRow("stored") << u"absentTicket"_s << main << forced(u"stored"_s, {u"offline"_s}) << validation
                                << u"stored"_s << int(Icon::Warning) << u"Atenção!"_s
                                << u"Check-in armazenado localmente"_s << u"[offline]"_s;
        QTest::newRow("checked_offline") << u"absentTicket"_s << main << forced(u"checked_offline"_s) << validation
                                         << u"checked_offline"_s << int(Icon::Error) << u"Atenção!"_s
                                         << u"Check-in já realizado"_s << u"[]"_s;
        QTest::newRow("One or more nodes")
            << u"absentTicket"_s << main << forced(u"One or more nodes"_s) << validation << u"One or more nodes"_s
            << int(Icon::Error) << u"Atenção!"_s << QString() << u"[]"_s;
        QTest::newRow("TIMEOUT_ERROR") << u"absentTicket"_s << main << forced(u"TIMEOUT_ERROR"_s) << validation
                                       << u"TIMEOUT_ERROR"_s << int(Icon::Error) << u"Atenção!"_s << QString()
                                       << u"[]"_s;
        // An unknown code falls back to the warning icon and the title "Atenção". The backend's
        // texts are kept, joined by a comma and a space inside the brackets.
        QTest::newRow("code the table lacks")
            << u"absentTicket"_s << main << forced(u"ticket_expired"_s, {u"Vencido."_s, u"Fale com a bilheteria."_s})
            << validation << u"ticket_expired"_s << int(Icon::Warning) << u"Atenção"_s << QString()
            << u"[Vencido., Fale com a bilheteria.]"_s;
        // Codes are matched exactly as written: "Checked" gets the default entry and not the title
        // and icon of "checked".
        QTest::newRow("code differing in case only")
            << u"absentTicket"_s << main << forced(u"Checked"_s) << validation << u"Checked"_s << int(Icon::Warning)
            << u"Atenção"_s << QString() << u"[]"_s;
        // A refusal without a code is still the backend's: its texts are the body, under the default
        // title or the permission one.
        const auto codeless = [](const QJsonArray &errors) {
            // The code is sent as an explicit null. The row's empty code text then stands for an
            // unset checkinCode.
            return QJsonObject{{u"kind"_s, u"checkinCode"_s}, {u"code"_s, QJsonValue::Null}, {u"errors"_s, errors}};
        };
        QTest::newRow("refusal without a code")
            << u"absentTicket"_s << main << codeless({u"Ingresso bloqueado pela produção."_s}) << validation
            << QString() << int(Icon::Warning) << u"Atenção"_s << QString() << u"[Ingresso bloqueado pela produção.]"_s;
        QTest::newRow("refusal without a code, permission text")
            << u"absentTicket"_s << main << codeless({PermissionText}) << validation << QString() << int(Icon::Warning)
            << CheckinMessages::UnauthorizedTitle << QString() << u'[' + PermissionText + u']';
        QTest::newRow("node not found") << UnknownId << main << QJsonObject() << CheckinEntity::NodeNotFoundMessage
                                        << QString() << int(Icon::Error) << u"Atenção!"_s << QString()
                                        << CheckinMessages::NotFoundBody;
        // The answer has data and an error at once. The error decides, and the start of its
        // message is enough to recognise it, since ": x" follows the known words here.
        QTest::newRow("nodes error beside the data")
            << u"absentTicket"_s << main
            << QJsonObject{{u"kind"_s, u"dataAndErrors"_s}, {u"message"_s, u"One or more nodes were not found: x"_s}}
            << CheckinEntity::NodeNotFoundMessage << QString() << int(Icon::Error) << u"Atenção!"_s << QString()
            << CheckinMessages::NotFoundBody;
        // The backend's own text "Falhou" reaches neither the entity nor the alert; the operator
        // reads that the check-in is not confirmed. An undo differs here: it shows the text of
        // such an error.
        QTest::newRow("GraphQL error") << u"absentTicket"_s << main
                                       << QJsonObject{{u"kind"_s, u"graphqlError"_s}, {u"message"_s, u"Falhou"_s}}
                                       << CheckinEntity::GraphQLExceptionMessage << QString() << int(Icon::Warning)
                                       << u"Atenção"_s << QString() << CheckinMessages::NotConfirmedBody;
        // A closed connection, an HTTP error and an answer that isn't GraphQL all end in the same
        // message as a GraphQL error, so the operator gets the same alert in the four cases.
        QTest::newRow("connection closed") << u"absentTicket"_s << main << QJsonObject{{u"kind"_s, u"close"_s}}
                                           << CheckinEntity::GraphQLExceptionMessage << QString() << int(Icon::Warning)
                                           << u"Atenção"_s << QString() << CheckinMessages::NotConfirmedBody;
        QTest::newRow("HTTP 500") << u"absentTicket"_s << main << QJsonObject{{u"kind"_s, u"http500"_s}}
                                  << CheckinEntity::GraphQLExceptionMessage << QString() << int(Icon::Warning)
                                  << u"Atenção"_s << QString() << CheckinMessages::NotConfirmedBody;
        QTest::newRow("not a GraphQL answer")
            << u"absentTicket"_s << main << QJsonObject{{u"kind"_s, u"nonjson"_s}}
            << CheckinEntity::GraphQLExceptionMessage << QString() << int(Icon::Warning) << u"Atenção"_s << QString()
            << CheckinMessages::NotConfirmedBody;
    }

    void answersBecomeEntitiesAndAlerts()
    {
        QFETCH(QString, participation);
        QFETCH(QString, event);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, message);
        QFETCH(QString, code);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, bodyStart);

        const QString id = idOf(participation);
        const QString eventId = fixture(event);
        injectCheckinFault(fault);
        // The service is given a print starter that does nothing: this test is about the entity
        // and not about labels.
        CheckinService service([](const QString &, bool, const LabelOverrides &) {});
        const CheckinEntity entity = awaitTask(service.requestCheckIn(id, eventId));

        // Sent once, whatever happened to it.
        const QJsonArray sent = m_emulator.requests(u"v2_check_in"_s);
        // Holds for the failing rows too. A check-in sent a second time could be refused as
        // already done because of the first.
        QCOMPARE(sent.size(), 1);
        // The whole variables object is compared, so a variable too many fails as well as a wrong
        // one.
        QCOMPARE(sent.first()[u"json"_s][u"variables"_s].toObject(),
                 (QJsonObject{{u"event_id"_s, eventId}, {u"id"_s, id}}));

        QCOMPARE(entity.isError(), !message.isEmpty());
        if (message.isEmpty()) {
            QCOMPARE(entity.message, std::nullopt);
            QCOMPARE(entity.id, std::optional(id));
            QCOMPARE(entity.typeName, std::optional(u"ParticipationThroughTicketCheckin"_s));
            QVERIFY(!entity.participantName.value_or(QString()).isEmpty());
            QVERIFY(!entity.arrivedAt.value_or(QString()).isEmpty());
            // Asks the backend's own record, so an entity that merely looks like a success is not
            // enough.
            QVERIFY(!m_emulator.participation(id)[u"arrived_at"_s].toString().isEmpty());
            return;
        }
        QCOMPARE(entity.message, std::optional(message));
        QCOMPARE(entity.checkinCode, code.isEmpty() ? std::nullopt : std::optional(code));
        // The errors are set exactly for refusals, even as an empty list; for a missing
        // participation or a failed request they stay unset.
        QCOMPARE(entity.errors.has_value(), message == CheckinEntity::ValidationErrorMessage);

        const OperatorMessage alert = CheckinMessages::alertFor(entity);
        QCOMPARE(int(alert.icon), kind);
        QCOMPARE(alert.title, title);
        QCOMPARE(alert.subtitle, subtitle);
        // The body is printed on a mismatch because startsWith() alone would report no more than
        // false.
        QVERIFY2(alert.text.startsWith(bodyStart), qPrintable(alert.text));
    }

    // What the operator sees and what the log keeps, through the page's operation.
    void checkInShowsTheResult_data()
    {
        // Fewer rows than in the table above, but through the whole path of the page: one success,
        // one refusal by the backend and one identifier that it doesn't know.
        QTest::addColumn<QString>("participation");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("success") << u"absentTicket"_s << NoAlert << QString() << QString() << QString();
        QTest::newRow("refusal") << u"otherEventTicket"_s << int(Dialogs::OrvoDialogIcon::Warning)
                                 << u"Este ingresso pertence a outro evento!"_s
                                 << u"Este ingresso pertence a outro evento."_s
                                 << u"checkin.checkinCode! wrong_event [Este ingresso pertence a outro evento.]"_s;
        // Code and errors are both unset for an unknown identifier, and the log line writes each
        // of them as null.
        QTest::newRow("unknown identifier") << UnknownId << int(Dialogs::OrvoDialogIcon::Error) << u"Atenção!"_s
                                            << CheckinMessages::NotFoundBody << u"checkin.checkinCode! null null"_s;
    }

    void checkInShowsTheResult()
    {
        QFETCH(QString, participation);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, logLine);
        const QString id = idOf(participation);
        // Read before the check-in so that the counter can be compared with its own start: one
        // more after a success, unchanged after a failure.
        const int present = m_eventData->present();
        auto ops = operations();
        QSignalSpy alerts(Dialogs::instance(), &Dialogs::resultAlertRequested);
        QSignalSpy notices(Dialogs::instance(), &Dialogs::successNoticeRequested);
        QSignalSpy finished(ops.get(), &CheckinOperations::finished);
        MessageCapture log;

        // The call returns before the answer is there, so the test waits for the finished signal,
        // which carries the identifier.
        ops->checkIn(id, {});
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toString(), id);

        // The success branch also makes sure that the line for refusals stays out of the log.
        if (kind == NoAlert) {
            QCOMPARE(alerts.size(), 0);
            QCOMPARE(notices.size(), 1);
            QCOMPARE(notices.first().first().toString(), u"Check-in realizado com sucesso!"_s);
            QVERIFY(presentInLists(*m_eventData, id));
            QCOMPARE(m_eventData->present(), present + 1);
            QVERIFY(!log.contains(u"checkin.checkinCode!"_s));
            return;
        }
        QCOMPARE(notices.size(), 0);
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().at(0).value<Dialogs::OrvoDialogIcon>(), Dialogs::OrvoDialogIcon(kind));
        // The dialog's text comes without the square brackets that alertFor() puts round the
        // backend's texts, while the log line keeps them.
        QCOMPARE(alerts.first().at(1).toString(), body);
        QCOMPARE(alerts.first().at(2).toString(), title);
        QVERIFY2(log.lines().contains(logLine), qPrintable(log.joined()));
        QCOMPARE(m_eventData->present(), present);
    }

    // A screen reader is told whose check-in or undo it was; the notice shows its own short text.
    void noticesSayWhoseCheckInItWas_data()
    {
        QTest::addColumn<QString>("participation");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("spokenPattern"); // %1: the participant's name
        QTest::newRow("check-in") << u"absentTicket"_s << false << CheckinOperations::CheckedInNotice
                                  << u"Check-in de %1 realizado com sucesso!"_s;
        QTest::newRow("undo") << u"presentTicket"_s << true << CheckinOperations::UndoneNotice
                              << u"Check-in de %1 desfeito!"_s;
    }

    // Listens to the operations' own message signal rather than to the dialogs, because the spoken
    // form is part of the message object.
    void noticesSayWhoseCheckInItWas()
    {
        QFETCH(QString, participation);
        QFETCH(bool, undo);
        QFETCH(QString, shown);
        QFETCH(QString, spokenPattern);
        const QString id = idOf(participation);
        // Trimmed, since the spoken text is expected to hold the name without spaces at its ends.
        // An empty name would leave nothing to tell the two texts apart, hence the check below.
        const QString name = m_emulator.participation(id)[u"participant_name"_s].toString().trimmed();
        QVERIFY(!name.isEmpty());
        auto ops = operations();
        QSignalSpy told(ops.get(), &CheckinOperations::message);
        if (undo)
            awaitTask(ops->undoCheckInTask(id));
        else
            awaitTask(ops->checkInTask(id));
        QCOMPARE(told.size(), 1);
        const auto message = told.first().first().value<OperatorMessage>();
        QCOMPARE(message.kind, OperatorMessage::Kind::SuccessNotice);
        QCOMPARE(message.text, shown);
        QCOMPARE(message.spoken(), spokenPattern.arg(name));
        QVERIFY(message.isNotice());
    }

    // The cache marks a person arrived only on the backend's word that they are in; the lists are
    // asked for again after every answer. The backend's lists are unreachable here, as at a gate that
    // lost its connection, so the cache is what the next opening shows.
    void cacheMarksArrivalOnlyWhenIn_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<bool>("arrived");
        const auto forced = [](const QString &code) {
            return QJsonObject{{u"kind"_s, u"checkinCode"_s}, {u"code"_s, code}};
        };
        // Success, "checked", "stored" and "checked_offline" all mean that the person is in, so
        // four rows expect an arrival in the cache. The others are refusals of the ticket or of
        // the operator, or failures that leave the result unknown.
        QTest::newRow("success") << QJsonObject() << true;
        QTest::newRow("already checked in") << forced(u"checked"_s) << true;
        QTest::newRow("stored by the backend") << forced(u"stored"_s) << true;
        QTest::newRow("checked_offline") << forced(u"checked_offline"_s) << true;
        QTest::newRow("refusal without a code") << QJsonObject{{u"kind"_s, u"checkinCode"_s},
                                                               {u"code"_s, QJsonValue::Null},
                                                               {u"errors"_s, QJsonArray{PermissionText}}}
                                                << false;
        QTest::newRow("wrong_event") << forced(u"wrong_event"_s) << false;
        QTest::newRow("invalid") << forced(u"invalid"_s) << false;
        QTest::newRow("connection closed") << QJsonObject{{u"kind"_s, u"close"_s}} << false;
        QTest::newRow("HTTP 500") << QJsonObject{{u"kind"_s, u"http500"_s}} << false;
    }

    void cacheMarksArrivalOnlyWhenIn()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(bool, arrived);
        const QString eventId = fixture(u"mainEvent"_s);
        const QString id = fixture(u"absentTicket"_s);
        // Both checks are needed beforehand: a person missing from the cache would pass the later
        // "no arrival" test for the wrong reason, and one already marked would pass the "arrived"
        // test.
        QVERIFY(cached(eventId, id).found);
        QVERIFY(!cached(eventId, id).arrivedAt.isString());
        // The lists are cut off before the check-in, so the reload that follows it can't replace
        // the entry that is about to be read.
        offlineLists();
        injectCheckinFault(fault);

        // The two times enclose the moment of writing, because the service takes the current time
        // itself and the test can't set it.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        CheckinService service([](const QString &, bool, const LabelOverrides &) {});
        awaitTask(service.requestCheckIn(id, eventId));
        const QDateTime after = QDateTime::currentDateTimeUtc();

        QTRY_VERIFY(!m_emulator.requests(u"EventLists"_s).isEmpty()); // the reload
        const QJsonValue stored = cached(eventId, id).arrivedAt;
        if (!arrived) {
            QVERIFY2(!stored.isString(), qPrintable(stored.toString()));
            return;
        }
        // Whole seconds of UTC time, then ".000Z".
        const QString text = stored.toString();
        // Checked as text first: a date parser would accept other spellings, and milliseconds
        // other than 000 would slip through.
        static const QRegularExpression shape(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.000Z$"_s);
        QVERIFY2(shape.match(text).hasMatch(), qPrintable(text));
        const QDateTime written = QDateTime::fromString(text, Qt::ISODateWithMs);
        QCOMPARE(written.timeSpec(), Qt::UTC);
        // The stored time has lost its milliseconds, so it may lie before the start of the call.
        // The lower bound is cut in the same way: with a start of 18:04:09.987, a stored
        // 18:04:09.000 is still accepted.
        QVERIFY(written >= before.addMSecs(-before.time().msec()) && written <= after);
    }

    void cacheArrivalText_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        QTest::newRow("milliseconds dropped")
            << QDateTime(QDate(2025, 3, 1), QTime(18, 4, 9, 987), Qt::UTC) << u"2025-03-01T18:04:09.000Z"_s;
        // 15:04:09.005 at three hours behind UTC is 18:04:09.005 in UTC, and is written as
        // 18:04:09.000Z.
        QTest::newRow("local time written in UTC")
            << QDateTime(QDate(2025, 3, 1), QTime(15, 4, 9, 5), QTimeZone(-3 * 3600)) << u"2025-03-01T18:04:09.000Z"_s;
        QTest::newRow("whole second") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59), Qt::UTC)
                                      << u"2025-12-31T23:59:59.000Z"_s;
    }

    void cacheArrivalText()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        // Called on the class with a fixed time, so the conversion is checked without depending on
        // the clock.
        QCOMPARE(CheckinService::cacheArrivalText(now), text);
    }

    // The rows are a success, three failures of the request and three refusals by the backend. The
    // expected alert text tells them apart: an empty one means that the undo went through.
    void undo_data()
    {
        QTest::addColumn<QString>("participation");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("alertBody"); // empty: undone
        QTest::newRow("undone") << u"presentTicket"_s << QJsonObject() << QString();
        // When no usable answer comes back, the operator is pointed to the connection. A GraphQL
        // error, as in the "Recusado" row, is shown in the backend's words.
        QTest::newRow("HTTP 500") << u"presentTicket"_s << QJsonObject{{u"kind"_s, u"http500"_s}}
                                  << u"Falha de conexão. Verifique sua internet."_s;
        QTest::newRow("connection closed") << u"presentTicket"_s << QJsonObject{{u"kind"_s, u"close"_s}}
                                           << u"Falha de conexão. Verifique sua internet."_s;
        QTest::newRow("GraphQL error") << u"presentTicket"_s
                                       << QJsonObject{{u"kind"_s, u"graphqlError"_s}, {u"message"_s, u"Recusado"_s}}
                                       << u"Recusado"_s;
        QTest::newRow("refused: not checked in")
            << u"absentTicket"_s << QJsonObject() << u"Este participante ainda não fez check-in."_s;
        QTest::newRow("refused: no role in the event") << u"noManagementTicket"_s << QJsonObject() << PermissionText;
        QTest::newRow("unknown participation") << UnknownId << QJsonObject() << u"One or more nodes were not found"_s;
    }

    void undo()
    {
        QFETCH(QString, participation);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, alertBody);
        const QString eventId = fixture(u"mainEvent"_s);
        const QString id = idOf(participation);
        // The state of the cache, the backend and the counter is all taken before the undo, so the
        // failing rows can show that none of it moved.
        const Cached before = cached(eventId, id);
        const QString backendBefore = m_emulator.participation(id)[u"arrived_at"_s].toString();
        const int present = m_eventData->present();
        // With the lists cut off, a cleared arrival in the cache is the work of the undo itself
        // and not of a reload.
        offlineLists();
        if (!fault.isEmpty()) {
            // The same split as in injectCheckinFault(), but aimed at the undo request; the
            // check-in is not involved here.
            QJsonObject extra = fault;
            extra.remove(u"kind"_s);
            extra.insert(u"operation"_s, u"undo_check_in"_s);
            QVERIFY(m_emulator.injectFault(fault[u"kind"_s].toString(), 1, extra));
        }
        auto ops = operations();
        QSignalSpy alerts(Dialogs::instance(), &Dialogs::resultAlertRequested);
        QSignalSpy notices(Dialogs::instance(), &Dialogs::successNoticeRequested);
        MessageCapture log;

        awaitTask(ops->undoCheckInTask(id));

        QCOMPARE(m_emulator.requests(u"undo_check_in"_s).size(), 1);
        if (alertBody.isEmpty()) {
            QCOMPARE(alerts.size(), 0);
            QCOMPARE(notices.size(), 1);
            QCOMPARE(notices.first().first().toString(), u"Check-in desfeito!"_s);
            QVERIFY(m_emulator.participation(id)[u"arrived_at"_s].isNull());
            // The earlier value has to read as a date, or its absence afterwards would show
            // nothing. The value after the undo needn't be null: it is enough that it no longer
            // reads as a date.
            QVERIFY(ParticipantJson::lenientDate(before.arrivedAt.toString()));
            QVERIFY(!ParticipantJson::lenientDate(cached(eventId, id).arrivedAt.toString()));
            QVERIFY(!presentInLists(*m_eventData, id));
            QCOMPARE(m_eventData->present(), present - 1);
            return;
        }
        QCOMPARE(notices.size(), 0);
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().at(0).value<Dialogs::OrvoDialogIcon>(), Dialogs::OrvoDialogIcon::Warning);
        QCOMPARE(alerts.first().at(1).toString(), alertBody);
        // Unlike a failed check-in, a failed undo shows its alert without a title.
        QCOMPARE(alerts.first().at(2).toString(), QString());
        QVERIFY(log.contains(u"Erro ao desfazer checkin"_s));
        // Nothing changed anywhere.
        QCOMPARE(m_emulator.participation(id)[u"arrived_at"_s].toString(), backendBefore);
        // A person who isn't in the main event's cache gives a null arrival both times, so the
        // comparison holds for the unknown participation too.
        QCOMPARE(cached(eventId, id).arrivedAt, before.arrivedAt);
        QCOMPARE(m_eventData->present(), present);
    }

    // What the door hears and sees: a check-in done and a refusal or failure each ask for their own
    // sound and wash; an undo for neither. "Sons no check-in" off silences the sounds, not the wash.
    void checkInsAreHeardAndSeen_data()
    {
        QTest::addColumn<QString>("participation");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("soundsSetting"); // null: never saved
        // Lists rather than single values, so that a second wash or sound fails the row and the
        // undo can expect none.
        QTest::addColumn<QList<int>>("washes");
        QTest::addColumn<QList<int>>("sounds");

        const int done = int(CheckinSpeaker::Sound::Done);
        const int refused = int(CheckinSpeaker::Sound::Refused);
        const QJsonObject noFault;
        const QJsonObject http500{{u"kind"_s, u"http500"_s}};
        QTest::newRow("checked in") << u"absentTicket"_s << false << noFault << QString()
                                    << QList<int>{CheckinFeedback::CheckedIn} << QList<int>{done};
        QTest::newRow("refused by the backend") << u"otherEventTicket"_s << false << noFault << u"true"_s
                                                << QList<int>{CheckinFeedback::Refused} << QList<int>{refused};
        QTest::newRow("connection failed") << u"absentTicket"_s << false << http500 << QString()
                                           << QList<int>{CheckinFeedback::Refused} << QList<int>{refused};
        // The sound is gone but the wash is still expected, which shows that the setting reaches
        // just the speaker.
        QTest::newRow("sounds switched off") << u"absentTicket"_s << false << noFault << u"false"_s
                                             << QList<int>{CheckinFeedback::CheckedIn} << QList<int>();
        QTest::newRow("undo") << u"presentTicket"_s << true << noFault << QString() << QList<int>() << QList<int>();
    }

    void checkInsAreHeardAndSeen()
    {
        QFETCH(QString, participation);
        QFETCH(bool, undo);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, soundsSetting);
        QFETCH(QList<int>, washes);
        QFETCH(QList<int>, sounds);
        // A null text in the table stands for a setting that was never saved, so a stored value is
        // removed. The rows with no saved setting still expect a sound: sounds are on unless
        // switched off.
        if (soundsSetting.isNull())
            PreferencesStore::instance().remove(PreferenceKeys::CheckinSounds);
        else
            PreferencesStore::instance().setValue(PreferenceKeys::CheckinSounds, soundsSetting);
        injectCheckinFault(fault);
        QList<int> played;
        CheckinFeedback *feedback = CheckinFeedback::instance();
        feedback->setSpeaker(std::make_unique<RecordingSpeaker>(&played));
        // The feedback object outlives this test, but the list that the speaker writes to doesn't.
        // The guard is declared after the list, so it removes the speaker first, even when a
        // comparison below ends the test early.
        const auto restore = qScopeGuard([feedback] { feedback->setSpeaker(nullptr); });
        // Made before the check-in starts, since a spy records just what is emitted after its
        // creation.
        QSignalSpy reported(feedback, &CheckinFeedback::reported);
        auto ops = operations();

        if (undo)
            awaitTask(ops->undoCheckInTask(idOf(participation)));
        else
            awaitTask(ops->checkInTask(idOf(participation)));

        QList<int> washed;
        for (const QList<QVariant> &signal : std::as_const(reported))
            washed.append(signal.first().toInt());
        QCOMPARE(washed, washes);
        QCOMPARE(played, sounds);
    }

    // At 100 000 people two identifiers share their first eight characters more often than not: the
    // cache marks the person the backend checked in, not the first one with the same ticket number.
    void cacheMarksThePersonNotTheirPrefixTwin()
    {
        // Restarts the backend with another set of data, which undoes what init() prepared.
        // Sign-in and the print preference have to be done again, and the event reopened.
        QVERIFY(BackendSetup::startClean(m_emulator, u"big:200"_s));
        QVERIFY(BackendSetup::signInDemo());
        PreferencesStore::instance().setValue(PreferenceKeys::PrintCheckin, u"false"_s);
        const QJsonArray twins = m_emulator.fixtures()[u"fixtures"_s][u"prefixTwins"_s].toArray();
        QCOMPARE(twins.size(), 2);
        const QString first = twins.at(0).toString();
        const QString second = twins.at(1).toString();
        QVERIFY(first != second);
        // Proves that the fixture still fits the test: two different identifiers with the same
        // first eight characters.
        QCOMPARE(first.left(8), second.left(8));
        const QString eventId = fixture(u"mainEvent"_s);
        m_eventData->dispose();
        openEvent(eventId);
        // Both have to be cached and not yet arrived; otherwise an unmarked first twin would prove
        // nothing.
        QVERIFY(cached(eventId, first).found && cached(eventId, second).found);
        QVERIFY(!cached(eventId, first).arrivedAt.isString() && !cached(eventId, second).arrivedAt.isString());
        offlineLists();

        CheckinService service([](const QString &, bool, const LabelOverrides &) {});
        QVERIFY(!awaitTask(service.requestCheckIn(second, eventId)).isError());

        QTRY_VERIFY(!m_emulator.requests(u"EventLists"_s).isEmpty()); // the reload: the cache is written
        // The pair of checks matters: the right person is marked, and the one who shares the
        // prefix is left alone.
        QVERIFY(cached(eventId, second).arrivedAt.isString());
        QVERIFY(!cached(eventId, first).arrivedAt.isString());
    }

    // A full or locked disk under the preferences store: the backend did check the person in, so the
    // operator sees the check-in's own result and a notice in Portuguese; the store's English words go
    // to the developer log only.
    void storageFailureKeepsTheCheckInsResult()
    {
        const QString id = fixture(u"absentTicket"_s);
        // Keeps the reload's lists from arriving, so the one warning counted below belongs to the
        // check-in's own write.
        offlineLists();
        auto ops = operations();
        QSignalSpy alerts(Dialogs::instance(), &Dialogs::resultAlertRequested);
        QSignalSpy notices(Dialogs::instance(), &Dialogs::successNoticeRequested);
        QSignalSpy warnings(Dialogs::instance(), &Dialogs::warningNoticeRequested);
        MessageCapture log;
        {
            // Another program holds the file for longer than a write waits.
            QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"locker"_s);
            other.setDatabaseName(PreferencesStore::instance().filePath());
            QVERIFY(other.open());
            QSqlQuery query(other);
            // BEGIN IMMEDIATE takes SQLite's write lock at once, where a plain BEGIN would wait
            // for the first write. The update sets each value to itself, so it changes nothing and
            // is rolled back anyway.
            QVERIFY2(query.exec(u"BEGIN IMMEDIATE"_s), qPrintable(query.lastError().text()));
            QVERIFY(query.exec(u"UPDATE preferences SET value = value"_s));

            awaitTask(ops->checkInTask(id));

            QVERIFY(query.exec(u"ROLLBACK"_s));
            // Qt wants a connection free of use before removeDatabase() drops it. That is why
            // query and handle live in an inner block and the removal stands after it.
            query.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(u"locker"_s);

        QCOMPARE(alerts.size(), 0);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), CheckinOperations::CheckedInNotice);
        // The failed write shows as a separate notice beside the success and doesn't replace it.
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings.first().first().toString(), CheckinService::LocalCopyNotSavedNotice);
        // The page's lists are marked although the stored copy couldn't be written: the two are
        // updated independently.
        QVERIFY(presentInLists(*m_eventData, id));
        QVERIFY2(log.contains(u"[Checkin] Falha ao gravar a cópia local da lista: "_s), qPrintable(log.joined()));
    }

    // A door scanning fast: the check-ins that come within the spacing of the last lists share one
    // download at their turn (none at once), and the lists it brings have everybody in.
    void checkInsShareTheDownloadAtTheirTurn()
    {
        const QString eventId = fixture(u"mainEvent"_s);
        const QStringList absent = absentHolders(*m_eventData->lists(), 5);
        QCOMPARE(absent.size(), 5);
        // Longer than the turn set by init(), so that five check-ins made one after the other fit
        // in before the download is due.
        ParticipantsRepository::setReloadSpacingForTesting(1500);
        QVERIFY(m_emulator.clearRequests());

        CheckinService service([](const QString &, bool, const LabelOverrides &) {});
        for (const QString &id : absent)
            QVERIFY(!awaitTask(service.requestCheckIn(id, eventId)).isError());
        EventListsObservable *lists = ParticipantsRepository::instance().observe(eventId);
        QSignalSpy published(lists, &EventListsObservable::changed);
        // Right after the fifth answer the reload is already counted as running, although its turn
        // is still to come. The wait below therefore covers both the delay and the download.
        QVERIFY(ParticipantsRepository::instance().reloading(eventId));
        QTRY_VERIFY_WITH_TIMEOUT(!ParticipantsRepository::instance().reloading(eventId), 10000);
        QTRY_VERIFY(!published.isEmpty());
        // One request for five check-ins. Together with the check on the people present, it shows
        // that the shared download started late enough to have all of them.
        QCOMPARE(m_emulator.requests(u"EventLists"_s).size(), 1);
        QCOMPARE(presentAmong(*lists->value(), absent), absent.size());
        QTest::qWait(2000); // past the next turn: nothing more is asked for
        QCOMPARE(m_emulator.requests(u"EventLists"_s).size(), 1);
    }

    // Check-ins answered while the lists download are not sure to be in them: they take the next
    // turn, a whole spacing after that download started, and that download has everybody in.
    void checkInsDuringADownloadTakeTheNextTurn()
    {
        const QString eventId = fixture(u"mainEvent"_s);
        const QStringList absent = absentHolders(*m_eventData->lists(), 3);
        QCOMPARE(absent.size(), 3);
        constexpr qint64 Spacing = 1500;
        ParticipantsRepository::setReloadSpacingForTesting(Spacing);
        // Holds back the first list download for 1000 ms, less than the spacing of 1500 ms, so the
        // next two check-ins can be answered while it is still open.
        QVERIFY(m_emulator.injectFault(u"delay"_s, 1, {{u"operation"_s, u"EventLists"_s}, {u"ms"_s, 1000}}));
        QVERIFY(m_emulator.clearRequests());

        CheckinService service([](const QString &, bool, const LabelOverrides &) {});
        QVERIFY(!awaitTask(service.requestCheckIn(absent.first(), eventId)).isError());
        // The later check-ins must not start before the backend has the slow request, or they
        // would simply share that download.
        QTRY_COMPARE_WITH_TIMEOUT(m_emulator.requests(u"EventLists"_s).size(), 1, 10000); // the slow one
        for (const QString &id : absent.mid(1))
            QVERIFY(!awaitTask(service.requestCheckIn(id, eventId)).isError());
        QTRY_COMPARE_WITH_TIMEOUT(m_emulator.requests(u"EventLists"_s).size(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!ParticipantsRepository::instance().reloading(eventId), 10000);
        const QJsonArray asked = m_emulator.requests(u"EventLists"_s);
        // Reads the time at which the emulator noted the request with the given position in the
        // log.
        const auto at = [&asked](int i) {
            return QDateTime::fromString(asked.at(i)[u"time"_s].toString(), Qt::ISODateWithMs);
        };
        // The emulator stamps a request when it has read it: allow for the way there.
        QVERIFY2(at(0).msecsTo(at(1)) >= Spacing - 100, qPrintable(QString::number(at(0).msecsTo(at(1)))));
        EventListsObservable *lists = ParticipantsRepository::instance().observe(eventId);
        QTRY_COMPARE(presentAmong(*lists->value(), absent), absent.size());
        // Counted again after the lists are complete, to show that the second download was enough
        // and no third one followed.
        QCOMPARE(m_emulator.requests(u"EventLists"_s).size(), 2);
    }

    void printFollowsThePreference_data()
    {
        QTest::addColumn<QString>("participation");
        QTest::addColumn<std::optional<QString>>("preference");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("listGuest");
        QTest::newRow("on") << u"absentTicket"_s << std::optional(u"true"_s) << true << false;
        // Without a stored preference nothing is printed, so printing has to be switched on
        // explicitly.
        QTest::newRow("absent") << u"absentTicket"_s << std::optional<QString>() << false << false;
        QTest::newRow("off") << u"absentTicket"_s << std::optional(u"false"_s) << false << false;
        // The stored text is matched exactly: "TRUE" doesn't count as on.
        QTest::newRow("upper case") << u"absentTicket"_s << std::optional(u"TRUE"_s) << false << false;
        // A person who was already in gets no label either: the print belongs to an accepted
        // check-in and not to any answer that finds the person present.
        QTest::newRow("on, refused check-in") << u"otherEventTicket"_s << std::optional(u"true"_s) << false << false;
        QTest::newRow("on, already checked in") << u"presentTicket"_s << std::optional(u"true"_s) << false << false;
        // The answer names an invitation: the label loads the guest's details as one.
        QTest::newRow("on, list guest") << u"absentInvitation"_s << std::optional(u"true"_s) << true << true;
    }

    void printFollowsThePreference()
    {
        QFETCH(QString, participation);
        QFETCH(std::optional<QString>, preference);
        QFETCH(bool, printed);
        QFETCH(bool, listGuest);
        if (preference)
            PreferencesStore::instance().setValue(PreferenceKeys::PrintCheckin, *preference);
        else
            PreferencesStore::instance().remove(PreferenceKeys::PrintCheckin);
        const QString id = idOf(participation);
        QList<Print> prints;
        auto ops = operations();
        // Takes the place of the real print, so that the test can look at the arguments without a
        // printer.
        ops->setLabelPrintStarter(
            [&prints](const QString &participationId, bool fromLists, const LabelOverrides &overrides) {
                prints.append({participationId, fromLists, overrides});
            });
        QSignalSpy finished(ops.get(), &CheckinOperations::finished);

        // As the page hands them over: a text, none, and an empty text that still replaces its field.
        ops->checkIn(id, QVariantList{u"Ana R."_s, QVariant(), u""_s});
        QVERIFY(finished.wait(10000));
        PreferencesStore::instance().remove(PreferenceKeys::PrintCheckin);

        // Read straight after the finished signal, so a print has to be started before that signal
        // is sent.
        if (!printed) {
            QVERIFY(prints.isEmpty());
            return;
        }
        QCOMPARE(prints.size(), 1);
        QCOMPARE(prints.first().participationId, id);
        QCOMPARE(prints.first().fromLists, listGuest);
        // The three texts arrive by position. The invalid QVariant becomes an unset override and
        // leaves the label's own text, while the empty text stays set and blanks its field.
        QCOMPARE(prints.first().overrides, (LabelOverrides{u"Ana R."_s, std::nullopt, u""_s}));
    }

    // The event page's way: made in QML, given the page's event data, called with QML values.
    void usableFromQml()
    {
        PreferencesStore::instance().setValue(PreferenceKeys::PrintCheckin, u"true"_s);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The script connects the message signal to the dialogs itself; without that line the
        // notice counted below would never be shown.
        component.setData("import QtQml\n"
                          "import Orvo.Ui\n"
                          "import Orvo.Participants\n"
                          "import Orvo.Checkin\n"
                          "QtObject {\n"
                          "    property EventDataController page\n"
                          "    property CheckinOperations operations: CheckinOperations {\n"
                          "        eventData: page; screen: page\n"
                          "        onMessage: (message) => Dialogs.show(message)\n"
                          "    }\n"
                          "    function scan(id) { operations.checkIn(id, [\"Ana R.\", null, \"\"]) }\n"
                          "}\n",
                          QUrl(u"qrc:/checkin-test.qml"_s));
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        // The property is set after the component was created, so the operations receive their
        // event data and screen through the bindings, which the two checks below confirm.
        page->setProperty("page", QVariant::fromValue(m_eventData.get()));
        auto *ops = page->property("operations").value<CheckinOperations *>();
        QVERIFY(ops);
        QCOMPARE(ops->eventData(), m_eventData.get());
        QCOMPARE(ops->screen(), m_eventData.get());
        QList<Print> prints;
        ops->setLabelPrintStarter(
            [&prints](const QString &participationId, bool fromLists, const LabelOverrides &overrides) {
                prints.append({participationId, fromLists, overrides});
            });
        QSignalSpy finished(ops, &CheckinOperations::finished);
        QSignalSpy notices(Dialogs::instance(), &Dialogs::successNoticeRequested);

        const QString id = fixture(u"absentTicket"_s);
        // Functions declared in QML take QVariant parameters, so the identifier has to be passed
        // as one for the call to be found.
        QMetaObject::invokeMethod(page.get(), "scan", Q_ARG(QVariant, id));
        QVERIFY(finished.wait(10000));
        PreferencesStore::instance().remove(PreferenceKeys::PrintCheckin);
        QCOMPARE(m_emulator.requests(u"v2_check_in"_s).size(), 1);
        QCOMPARE(notices.size(), 1);
        QVERIFY(presentInLists(*m_eventData, id));
        QCOMPARE(prints.size(), 1);
        // The null in the JavaScript array has to arrive as an unset override, just like the
        // invalid QVariant of a call from C++.
        QCOMPARE(prints.first().overrides, (LabelOverrides{u"Ana R."_s, std::nullopt, u""_s}));
    }

    void failingPrintLeavesTheCheckInDone()
    {
        PreferencesStore::instance().setValue(PreferenceKeys::PrintCheckin, u"true"_s);
        const QString id = fixture(u"absentTicket"_s);
        auto ops = operations();
        // The starter throws at the moment when the print should begin. The exception has to stop
        // there: the person is in, so the operator sees the success and no alert.
        ops->setLabelPrintStarter(
            [](const QString &, bool, const LabelOverrides &) { throw AppError(u"Nenhuma impressora"_s); });
        QSignalSpy alerts(Dialogs::instance(), &Dialogs::resultAlertRequested);
        QSignalSpy notices(Dialogs::instance(), &Dialogs::successNoticeRequested);
        awaitTask(ops->checkInTask(id));
        PreferencesStore::instance().remove(PreferenceKeys::PrintCheckin);
        QCOMPARE(alerts.size(), 0);
        QCOMPARE(notices.size(), 1);
        QVERIFY(presentInLists(*m_eventData, id));
    }

    // An empty identifier would ask the backend about nobody: it is never sent.
    void emptyIdentifierIsNeverSent_data()
    {
        QTest::addColumn<QString>("participationId");
        QTest::newRow("empty") << QString();
        // Spaces alone count as empty, so a plain isEmpty() on the text would not be enough.
        QTest::newRow("blank") << u"  "_s;
    }

    void emptyIdentifierIsNeverSent()
    {
        QFETCH(QString, participationId);
        const int present = m_eventData->present();
        auto ops = operations();
        QSignalSpy alerts(Dialogs::instance(), &Dialogs::resultAlertRequested);
        QSignalSpy finished(ops.get(), &CheckinOperations::finished);
        awaitTask(ops->checkInTask(participationId));
        QVERIFY(m_emulator.requests(u"v2_check_in"_s).isEmpty());
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().at(2).toString(), u"Atenção"_s);
        // The caller still hears that the operation is over, even though nothing was sent. A
        // scanned code without an identifier behaves differently: it ends without this signal.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(m_eventData->present(), present);
    }

    // Qt re-sends a request whose connection closed before the answer; a check-in must not leave
    // twice, since the backend may have carried out the first.
    void closedConnectionIsNotSentAgain()
    {
        const QString id = fixture(u"absentTicket"_s);
        injectCheckinFault({{u"kind"_s, u"close"_s}});
        auto ops = operations();
        QSignalSpy alerts(Dialogs::instance(), &Dialogs::resultAlertRequested);
        awaitTask(ops->checkInTask(id));
        // The fault was set up for one use, so a second sending would have been answered and the
        // person checked in; the next line shows that this did not happen.
        QCOMPARE(m_emulator.requests(u"v2_check_in"_s).size(), 1);
        QVERIFY(m_emulator.participation(id)[u"arrived_at"_s].isNull());
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().at(1).toString(), CheckinMessages::NotConfirmedBody);
        QVERIFY(!presentInLists(*m_eventData, id));
    }

    // A scan while another check-in waits for its answer goes ahead on its own.
    void overlappingCheckInsAreIndependent()
    {
        const QString slow = fixture(u"absentTicket"_s);
        const QString fast = fixture(u"absentInvitation"_s);
        // The delay is meant for one request. The test waits until the backend has the slow
        // check-in before it starts the fast one, otherwise the delay could hit the wrong one.
        QVERIFY(m_emulator.injectFault(u"delay"_s, 1, {{u"ms"_s, 1500}, {u"operation"_s, u"v2_check_in"_s}}));
        const int present = m_eventData->present();
        auto ops = operations();
        QSignalSpy finished(ops.get(), &CheckinOperations::finished);
        QSignalSpy notices(Dialogs::instance(), &Dialogs::successNoticeRequested);

        ops->checkIn(slow, {});
        QTRY_COMPARE(m_emulator.requests(u"v2_check_in"_s).size(), 1);
        ops->checkIn(fast, {});
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
        // The answers come back in the opposite order to the sending, and each signal has to name
        // its own person.
        QCOMPARE(finished.at(0).first().toString(), fast);
        QCOMPARE(finished.at(1).first().toString(), slow);

        QStringList sent;
        for (const QJsonValue request : m_emulator.requests(u"v2_check_in"_s))
            sent.append(request[u"json"_s][u"variables"_s][u"id"_s].toString());
        QCOMPARE(sent, (QStringList{slow, fast}));
        QCOMPARE(notices.size(), 2);
        QVERIFY(presentInLists(*m_eventData, slow));
        QVERIFY(presentInLists(*m_eventData, fast));
        QCOMPARE(m_eventData->present(), present + 2);
    }

    // While one result alert is open a second result shows none; the check-in itself goes on.
    void secondAlertIsDroppedWhileOneIsOpen()
    {
        // Opens an alert that no screen will close, before the spy exists, so the spy's count
        // starts at zero.
        QVERIFY(Dialogs::instance()->showResultAlert(Dialogs::OrvoDialogIcon::Error, u"[primeiro]"_s));
        auto ops = operations();
        QSignalSpy alerts(Dialogs::instance(), &Dialogs::resultAlertRequested);
        QSignalSpy notices(Dialogs::instance(), &Dialogs::successNoticeRequested);
        MessageCapture log;
        awaitTask(ops->checkInTask(fixture(u"otherEventTicket"_s)));
        const QString arriving = fixture(u"absentTicket"_s);
        awaitTask(ops->checkInTask(arriving));
        // Closed before the comparisons, because a failing one leaves the test at once and would
        // leave the alert open.
        Dialogs::instance()->resultAlertClosed();
        QCOMPARE(alerts.size(), 0);
        // The refusal is not lost: without a dialog it is still written to the log.
        QVERIFY(log.contains(u"checkin.checkinCode! wrong_event"_s));
        QCOMPARE(notices.size(), 1);
        QVERIFY(presentInLists(*m_eventData, arriving));
    }

    // A screen closed while the answer was on its way gets no dialog; the result is kept all the same.
    void closedScreenGetsNoDialog()
    {
        const QString id = fixture(u"absentTicket"_s);
        QVERIFY(m_emulator.injectFault(u"delay"_s, 1, {{u"ms"_s, 500}, {u"operation"_s, u"v2_check_in"_s}}));
        const int present = m_eventData->present();
        // A plain object is enough for a screen here, since what counts is that it gets destroyed.
        // The event data is a separate object and lives on, so the counter can still go up.
        auto screen = std::make_unique<QObject>();
        auto ops = operations(screen.get());
        QSignalSpy notices(Dialogs::instance(), &Dialogs::successNoticeRequested);
        QSignalSpy finished(ops.get(), &CheckinOperations::finished);
        ops->checkIn(id, {});
        // The screen may go just after the request has left; destroyed earlier, it would test a
        // check-in that hadn't started.
        QTRY_COMPARE(m_emulator.requests(u"v2_check_in"_s).size(), 1);
        screen.reset();
        QVERIFY(finished.wait(10000));
        QCOMPARE(notices.size(), 0);
        QCOMPARE(m_eventData->present(), present + 1);
        QVERIFY(!m_emulator.participation(id)[u"arrived_at"_s].isNull());
    }

    void scannedCodes_data()
    {
        QTest::addColumn<QString>("code"); // <id> stands for the absent ticket's id in upper case
        QTest::addColumn<bool>("sent");
        QTest::newRow("v1 code in upper case") << u"V1_<id>"_s << true;
        // The label's code is a link with the identifier behind "ID=", typed in capitals by the
        // reader, so the marker has to be found whatever its case.
        QTest::newRow("label's WhatsApp link") << u"HTTPS://WA.ME/5521999990000?ID=<id>"_s << true;
        QTest::newRow("no marker") << u"12345"_s << false;
        // A marker with nothing behind it counts as no identifier, and nothing is sent.
        QTest::newRow("marker at the end") << u"V1-"_s << false;
    }

    void scannedCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, sent);
        const QString id = fixture(u"absentTicket"_s);
        // The placeholder is filled with the identifier in capitals, as a scanner types it. What
        // reaches the backend below has to be the identifier in its original form.
        code.replace(u"<id>"_s, id.toUpper());
        auto ops = operations();
        QSignalSpy finished(ops.get(), &CheckinOperations::finished);
        MessageCapture log;

        awaitTask(ops->submitScannedCodeTask(code));

        QVERIFY(log.lines().contains(u"qr code "_s + code.toLower()));
        // The log names the identifier taken from the code, or null when there was none, so an
        // unreadable scan leaves a trace although the backend never hears of it.
        QVERIFY2(log.lines().contains(u"participante "_s + (sent ? id : u"null"_s)), qPrintable(log.joined()));
        const QJsonArray requests = m_emulator.requests(u"v2_check_in"_s);
        if (!sent) {
            QVERIFY(requests.isEmpty());
            // Without an identifier no check-in begins, so there is none to report as finished.
            QVERIFY(finished.isEmpty());
            return;
        }
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first()[u"json"_s][u"variables"_s][u"id"_s].toString(), id);
        QCOMPARE(finished.size(), 1);
        QVERIFY(presentInLists(*m_eventData, id));
    }
};

// No window is needed: the dialogs are watched through their signals. The moc include below
// belongs to the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(CheckinOperationsTest)
#include "checkinoperationstest.moc"
