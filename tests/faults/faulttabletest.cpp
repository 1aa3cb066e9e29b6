// Every backend operation the program sends, under every fault the network or the backend can hand
// it, driven through the controller its screen drives. Each case checks what the operator is shown,
// that nothing stored is lost (preferences, session, the participants cache, the check-in at the
// backend) and that the interface's event loop kept turning while the request was under way. The
// outcome of every case is written as a Markdown table to <build>/fault-table.md (and printed with -v1,
// -v2 or ORVO_PRINT_FAULT_TABLE=1).
//
// The operations are data: one row of operations() each, with where the case starts from, the driver
// that makes the screen's controller calls, and what the operator is to see under each family of
// faults. The faults are the other axis of the table (faults()).
#include "awaittask.h"
#include "backendemulator.h"
#include "backendsetup.h"
#include "cachedlists.h"
#include "core/apperror.h"
#include "core/backend/backendreach.h"
#include "core/backend/graphqlgateway.h"
#include "core/config/environment.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "core/zone.h"
#include "fakebrowser.h"
#include "features/auth/accountmenucontroller.h"
#include "features/auth/authrepository.h"
#include "features/auth/changepasswordcontroller.h"
#include "features/auth/logincontroller.h"
#include "features/checkin/checkinoperations.h"
#include "features/checkin/participantdetailscontroller.h"
#include "features/events/eventscontroller.h"
#include "features/participants/cache/cacheworker.h"
#include "features/participants/cache/participantcache.h"
#include "features/participants/eventdatacontroller.h"
#include "features/participants/participantsrepository.h"
#include "messagecapture.h"
#include "rawhttp.h"
#include "testenvironment.h"
#include "ui/dialogs.h"
#include "ui/urlopener.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class FaultTableTest;

namespace {

// The event id that settle() loads; the AppError that load may end in is dropped there.
const QString UnknownId = u"00000000-dead-4bee-8000-000000000000"_s;
const QString NewPassword = u"novaSenha42"_s;

// Short enough for the time-outs to be cheap, long enough for any ordinary answer on loopback.
constexpr std::chrono::milliseconds Deadline = 1500ms;
// Far above the demo event's answers (a few hundred kB); the huge bodies pass it.
constexpr qint64 AnswerCap = 4 * 1024 * 1024;
// 4,194,304 plus 524,288 gives 4,718,592 bytes, half a mebibyte past the cap, so the limit and not
// the deadline is what a huge body runs into.
constexpr qint64 HugeBytes = AnswerCap + 512 * 1024;

// The faults, and which family each belongs to: the answer never arrives whole (the request fails in
// transport), the connection closes before the answer (a read is then sent once more by the network
// stack, a change never is), the answer has the wrong types, or it has errors beside the data.
enum class Family { Transport, Closed, WrongTypes, DataAndErrors };

// The label names the fault in the table, while kind and extra go to the emulator. The family
// picks the expected text, so faults the operator cannot tell apart share one expectation.
struct Fault
{
    QString label;
    QString kind;
    QJsonObject extra;
    Family family;
};

const QList<Fault> &faults()
{
    static const QList<Fault> list{
        {u"HTTP 500"_s, u"http500"_s, {}, Family::Transport},
        {u"3xx redirect"_s, u"redirect"_s, {{u"status"_s, 307}}, Family::Transport},
        {u"time-out"_s, u"timeout"_s, {}, Family::Transport},
        {u"closed connection"_s, u"close"_s, {}, Family::Closed},
        {u"malformed JSON"_s, u"nonjson"_s, {}, Family::Transport},
        {u"huge body (Content-Length)"_s, u"hugeBody"_s, {{u"bytes"_s, HugeBytes}}, Family::Transport},
        {u"huge body (streamed)"_s, u"hugeBody"_s, {{u"bytes"_s, HugeBytes}, {u"streamed"_s, true}}, Family::Transport},
        // A few kilobytes on the wire that inflate past the cap.
        {u"huge body (gzip)"_s, u"hugeBody"_s, {{u"bytes"_s, HugeBytes}, {u"gzip"_s, true}}, Family::Transport},
        {u"wrong types"_s, u"wrongTypes"_s, {}, Family::WrongTypes},
        {u"errors with data"_s, u"dataAndErrors"_s, {}, Family::DataAndErrors},
    };
    return list;
}

// What the operator is shown after each fault family, per operation.
struct Expected
{
    // Holds for every fault of the Transport family, from an HTTP 500 to a body past the cap.
    QString transport;
    QString closed; // empty: as for the other transport failures
    QString wrongTypes;
    QString dataAndErrors;

    // The empty text in closed means "same as transport". For SignIn the closed connection
    // therefore gives the transport text, whereas CheckUserProvider has its own, EmailAccepted,
    // because the repeated read succeeds.
    QString of(Family family) const
    {
        switch (family) {
        case Family::Transport:
            return transport;
        case Family::Closed:
            return closed.isEmpty() ? transport : closed;
        case Family::WrongTypes:
            return wrongTypes;
        case Family::DataAndErrors:
            return dataAndErrors;
        }
        return {};
    }
};

// Counts the turns of the event loop while an operation runs: a 0-ms timer fires on every turn, and
// the longest pause between two firings is how long the interface could not draw.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setInterval(0);
        // Each firing measures the time since the one before. Firings at 3, 10 and 110 ms give
        // pauses of 3, 7 and 100, so the longest is 100. The lambda holds this, which is sound
        // because the timer is a member and its connection ends with the object.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
            ++m_beats;
        });
        m_clock.start();
        m_timer.start();
    }
    // The stretch from the last firing to the stop counts as a pause too. Without it, an operation
    // that blocked right up to its end would show no long pause at all.
    void stop()
    {
        m_timer.stop();
        m_elapsed = m_clock.elapsed();
        m_longest = std::max(m_longest, m_elapsed - m_last);
    }
    int beats() const { return m_beats; }
    qint64 longestPauseMs() const { return m_longest; }
    qint64 elapsedMs() const { return m_elapsed; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_elapsed = 0;
    int m_beats = 0;
};

quint16 freePort()
{
    // Port 0 lets the system choose. The probe closes when the function returns, which leaves the
    // port for the sign-in's own listener.
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}

// What is stored locally and matters to the operator: the signed-in user, the print switch, and the
// participants cache of the event under way (its text and how many people it holds).
struct Stored
{
    // Holds only the keys that have a stored value, so a missing key shows as a smaller map.
    QMap<QString, QString> user;
    std::optional<QString> cacheText;
    int cachePeople = -1; // -1: no entry, -2: an entry that does not read

    // Six is the number of keys that FaultTableTest::stored() reads, the print switch among them;
    // the two have to change together.
    bool userComplete() const { return user.size() == 6; }
};

// Adds the ticket holders and the list guests, for instance the 92 people expected of the demo
// event. The same count is used for the stored cache and for the lists on the page, so the two can
// be compared.
int peopleIn(const EventLists &lists)
{
    int people = 0;
    for (const TicketType &ticket : lists.tickets)
        people += int(ticket.participations.size());
    for (const GuestList &list : lists.lists)
        people += int(list.invitations.size());
    return people;
}

// Whether the lists hold the participation as arrived; nothing when it is not there.
std::optional<bool> presentIn(const EventLists &lists, const QString &id)
{
    // Ticket holders are searched before list guests, and the first entry with the id decides.
    for (const TicketType &ticket : lists.tickets)
        for (const ParticipationEntry &entry : ticket.participations)
            if (entry.id() == id)
                return entry.isPresent();
    for (const GuestList &list : lists.lists)
        for (const ParticipationEntry &entry : list.invitations)
            if (entry.id() == id)
                return entry.isPresent();
    return std::nullopt;
}

// A cache text that does not parse gives no value, just like a person who is not in it. That
// equals neither true nor false, so drive() records it as a disagreement with the backend.
std::optional<bool> cachedArrival(const QString &cacheText, const QString &id)
{
    try {
        return presentIn(EventLists::fromJsonText(cacheText.toUtf8()), id);
    } catch (const AppError &) {
        return std::nullopt;
    }
}

struct TableRow
{
    QString operation;
    QString screen;
    QString fault;
    QString shown;
    QString kept;
    QString sent;
    QString loop;
};

// One list for the whole run: each case adds its row, and cleanupTestCase() writes them out at the
// end.
QList<TableRow> &tableRows()
{
    static QList<TableRow> rows;
    return rows;
}

// A bare pipe would start a new column and a line break would end the row, so "a|b" becomes "a\|b"
// and a break becomes a visible sign. The text is taken by value because replace() edits it in
// place.
QString markdownCell(QString text)
{
    return text.replace(u'|', u"\\|"_s).replace(u'\n', u"⏎"_s);
}

// What the screen does with a controller's messages: shows them.
template<typename Controller> void showMessages(Controller *controller)
{
    // The connection ends when either object is destroyed, so controllers local to one case need
    // no disconnect.
    QObject::connect(controller, &Controller::message, Dialogs::instance(), &Dialogs::show);
}

// What one case found: what the operator saw, what was lost (empty when nothing was) and how many
// requests of the operation the backend received, counted right after it (-1: it never got there).
struct Outcome
{
    QString shown;
    QStringList lost;
    int sent = -1;
};

// Where a case starts from. Every signed-in case has the event's participants cached, as after a
// first opening, except the first opening itself; the operations that act on a row start with the
// event page open.
enum class Start { SignedOut, SignedInNoCache, SignedIn, PageOpen };

struct Run;
using Driver = void (FaultTableTest::*)(Run &);

// One backend operation as a screen drives it, and what the operator is to see under each fault.
struct Operation
{
    QString graphqlName;
    QString screen; // who drives it, as the table names it
    Start start;
    Driver drive;
    Expected expected;
    bool mutation = false;
    // Failures that reach the last-resort handler are shown in the table, except where the driver
    // waits for them as the end of a background answer.
    bool showsEscapes = true;
};

const QList<Operation> &operations();

// One case under way. The driver starts `beat` just before the operation and stops it (countSent)
// as soon as the operation is over.
struct Run
{
    Run(const Operation &operation, const Fault &fault) : operation(operation), fault(fault) {}

    const Operation &operation;
    const Fault &fault;
    std::unique_ptr<EventDataController> page;
    Stored before;
    std::unique_ptr<Heartbeat> beat;
    Outcome outcome;
};

// What a row action changed at the backend, and where the page's present count started.
struct RowChange
{
    QString id;
    bool undo = false;
    bool arrivedBefore = false;
    bool arrivedAfter = false;
    int presentBefore = 0;

    bool atBackend() const { return arrivedAfter != arrivedBefore; }
    // How far the present count is to move for what the backend did.
    int rightMove() const { return atBackend() ? (undo ? -1 : +1) : 0; }
};

// Counts the fresh lists that follow a row action: every answer (and every failure) is followed by a
// reload of the lists, and a fresh answer of the backend is published after the fetch has started,
// as a new set of lists.
class ListsReload
{
public:
    ListsReload(EventListsObservable *observable, const EventLists *shown) : m_observable(observable), m_seen{shown}
    {
        m_connection = QObject::connect(observable, &EventListsObservable::changed, observable, [this] {
            const EventLists *lists = m_observable->value().get();
            if (!m_seen.contains(lists) && m_capture.contains(u"Fetching participants from API"_s))
                ++m_fresh;
            m_seen.insert(lists);
        });
    }
    ~ListsReload() { stop(); }

    void stop() { QObject::disconnect(m_connection); }
    int fresh() const { return m_fresh; }
    EventListsObservable *observable() const { return m_observable; }

private:
    MessageCapture m_capture;
    EventListsObservable *m_observable;
    QSet<const EventLists *> m_seen;
    QMetaObject::Connection m_connection;
    int m_fresh = 0;
};

// What a driver of a row does: check in or undo, from the event page or from the details panel.
struct RowAction
{
    bool undo;
    bool fromPanel;
};

} // namespace

class FaultTableTest : public QObject
{
    Q_OBJECT

    BackendEmulator m_emulator;
    QTemporaryDir m_dir;
    FakeBrowser m_browser;
    QStringList m_escaped; // failures that reached the last-resort handler
    QStringList m_shown;   // alerts and notices, in the order they were asked for

    QString fixture(const QString &name) { return m_emulator.fixture(name); }
    QString mainEvent() { return fixture(u"mainEvent"_s); }

    // Needs the emulator running, since its address goes into the file. The Google sign-in page
    // points at the emulator as well. The gateways are reset after the load, so that those used
    // from here on are made with the new addresses. False means the file could not be opened.
    bool writeEnvironment()
    {
        QFile file(QDir(m_dir.path()).filePath(u".env"_s));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const QString base = m_emulator.baseUrl().toString();
        file.write(u"API_URL_PROD=%1\nGOOGLE_CLIENT_ID_PROD=falhas.apps.googleusercontent.com\n"
                   "GOOGLE_AUTH_URL=%2/o/oauth2/v2/auth\n"_s.arg(m_emulator.graphqlUrl().toString(), base)
                       .toUtf8());
        file.close();
        Environment::instance().load(m_dir.path());
        GraphQLGateway::resetAllForTesting();
        return true;
    }

    // Waits, turning the event loop, until the condition holds or the time is up.
    static bool waitUntil(const std::function<bool()> &condition, int ms = 15000)
    {
        // The condition is tested before any waiting, so one that already holds costs nothing.
        // After that it is tested about every 5 ms, and false comes back once the time is
        // exceeded.
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > ms)
                return false;
            QTest::qWait(5);
        }
        return true;
    }

    // The background work a case may leave behind (the reload after a check-in, a refresh of the
    // lists, a cache write) ends here, so the next case starts from what is stored.
    void settle()
    {
        // The order matters: first a load through the repository is awaited, with its AppError
        // dropped, then an empty job on the cache worker is waited for, and last the events posted
        // to this thread in the meantime are delivered.
        try {
            awaitTask(ParticipantsRepository::instance().load(UnknownId));
        } catch (const AppError &) {
        }
        CacheWorker::instance().run([] {}).waitForFinished();
        QCoreApplication::processEvents();
    }

    // What the preferences file holds, read again from disk.
    Stored stored()
    {
        PreferencesStore::resetForTesting();
        Stored now;
        using namespace PreferenceKeys;
        for (const QString &key : {IdUser, Avatar, Email, FirstName, LastName, PrintCheckin}) {
            if (const std::optional<QString> value = PreferencesStore::instance().value(key))
                now.user.insert(key, *value);
        }
        if (const std::optional<QByteArray> text = cachedListsText(mainEvent()))
            now.cacheText = QString::fromUtf8(*text);
        if (now.cacheText) {
            try {
                now.cachePeople = peopleIn(EventLists::fromJsonText(now.cacheText->toUtf8()));
            } catch (const AppError &) {
                now.cachePeople = -2;
            }
        }
        return now;
    }

    // Opens the event under way as its page does and waits until its lists are shown and cached.
    std::unique_ptr<EventDataController> openEvent()
    {
        auto eventData = std::make_unique<EventDataController>();
        eventData->open(mainEvent());
        const bool loaded = waitUntil([&] {
            return eventData->participantsState() == EventDataController::ParticipantsLoaded
                && eventData->eventState() == EventDataController::EventDataLoaded
                && ParticipantCache::contains(mainEvent());
        });
        if (!loaded)
            qWarning("the event page did not load");
        return eventData;
    }

    // Falls back to the demo account's id when no user is stored, as after a sign-out. It is
    // called only after countSent(), so nothing it sends gets into the count of the case.
    bool sessionAccepted()
    {
        const QString userId = PreferencesStore::instance().value(PreferenceKeys::IdUser,
                                                                  m_emulator.account(u"demo"_s)[u"id"_s].toString());
        return awaitTask(AuthRepository::validateSession(userId));
    }

    // Reads the emulator's own record and not the program's lists, which makes it the reference
    // for them. A null, missing or empty arrival time counts as not arrived.
    bool arrivedAtBackend(const QString &id)
    {
        const QJsonValue arrived = m_emulator.participation(id)[u"arrived_at"_s];
        return arrived.isString() && !arrived.toString().isEmpty();
    }

    // With a title it gives 'alert WARNING “Atenção”: text', without one 'alert WARNING: text'.
    // The expectations are written in exactly this form.
    static QString alertText(const QString &kind, const QString &title, const QString &body)
    {
        return u"alert %1%2: %3"_s.arg(kind, title.isEmpty() ? QString() : u" “"_s + title + u"”"_s, body);
    }

    // Brings the case to the moment before its operation: the start it needs, what is stored, the
    // fault. False, with the reason as what is shown, when it cannot.
    bool prepare(Run &run);
    void drive(Run &run);

    void countSent(Run &run)
    {
        run.beat->stop();
        run.outcome.sent = int(m_emulator.requests(run.operation.graphqlName).size());
    }
    QString shownJoined(const QString &fallback) const { return m_shown.isEmpty() ? fallback : m_shown.join(u" + "_s); }
    // Nothing of the stored user or of the cache changed.
    static void keptAsBefore(Run &run, const Stored &now, bool cacheMayChange = false);

public:
    // The drivers, one per way a screen sends an operation; the table of operations names them.
    void driveEmailCheck(Run &run);
    void drivePasswordSignIn(Run &run);
    void driveGoogleSignIn(Run &run);
    void judgeSignIn(Run &run, const LoginController &login);
    void driveEventsLoad(Run &run);
    void driveSignOut(Run &run);
    void drivePasswordChange(Run &run);
    struct Opening
    {
        QString event;
        QString people;
    };
    // awaitAnswer: the lists come from the cache at once, and the backend's answer is awaited too.
    Opening openUnderFault(Run &run, bool awaitAnswer);
    void driveEventData(Run &run) { run.outcome.shown = openUnderFault(run, false).event; }
    void driveFirstOpening(Run &run) { run.outcome.shown = openUnderFault(run, false).people; }
    void driveCachedOpening(Run &run) { run.outcome.shown = openUnderFault(run, true).people; }
    void loadDetails(Run &run, bool fromLists);
    void driveTicketDetails(Run &run) { loadDetails(run, false); }
    void driveGuestDetails(Run &run) { loadDetails(run, true); }
    void actOnRow(Run &run, RowAction action);
    // The panel's card after the action, or its error.
    QString actFromPanel(Run &run, const QString &id, bool undo);
    void actFromPage(Run &run, const QString &id, bool undo);
    void judgeRightAfter(Run &run, const RowChange &change, int moved);
    // Waits for the reload that follows the action; answers how far the present count moved.
    int judgeReload(Run &run, const RowChange &change, ListsReload &reload);
    void driveCheckInFromPage(Run &run) { actOnRow(run, {false, false}); }
    void driveCheckInFromPanel(Run &run) { actOnRow(run, {false, true}); }
    void driveUndoFromPage(Run &run) { actOnRow(run, {true, false}); }
    void driveUndoFromPanel(Run &run) { actOnRow(run, {true, true}); }

private Q_SLOTS:
    // The emulator starts first because the environment file needs its address. The handlers stay
    // connected for the whole run and fill m_escaped and m_shown, which init() and drive() empty
    // again.
    void initTestCase()
    {
        qRegisterMetaType<Dialogs::OrvoDialogIcon>();
        QVERIFY2(m_emulator.start(), qPrintable(m_emulator.errorString()));
        QVERIFY(writeEnvironment());
        UrlOpener::setBackend(&m_browser);
        // Failures that nobody awaits land here as text. For the cached event lists this is how a
        // failed background refresh becomes visible to the test.
        Zone::setHandler(
            [this](std::exception_ptr error, const QString &) { m_escaped.append(describeException(error)); });
        connect(Dialogs::instance(), &Dialogs::resultAlertRequested, this,
                [this](Dialogs::OrvoDialogIcon kind, const QString &body, const QString &title, const QString &) {
                    const QString icon = kind == Dialogs::OrvoDialogIcon::Success ? u"SUCCESS"_s
                        : kind == Dialogs::OrvoDialogIcon::Error                  ? u"ERROR"_s
                                                                                  : u"WARNING"_s;
                    m_shown.append(alertText(icon, title, Dialogs::alertBodyText(body)));
                });
        connect(Dialogs::instance(), &Dialogs::successNoticeRequested, this,
                [this](const QString &text) { m_shown.append(u"notice: "_s + text); });
    }

    void cleanupTestCase()
    {
        // The browser and the handler's captured this belong to the fixture, so both hooks are
        // taken back before it is destroyed.
        UrlOpener::setBackend(nullptr);
        Zone::setHandler({});
        GraphQLGateway::setLimitsForTesting(GraphQLGateway::Limits());

        QString table = u"| Operation | Screen | Fault | What the operator sees | Lost or kept | Requests sent "
                        "| Event loop while it ran |\n|---|---|---|---|---|---|---|\n"_s;
        // Failed cases are in the table too, because their rows are added before the checks run.
        for (const TableRow &row : std::as_const(tableRows())) {
            table += u"| "_s
                + QStringList{row.operation, row.screen, row.fault, row.shown, row.kept, row.sent, row.loop}.join(
                    u" | "_s);
            table += u" |\n"_s;
        }
        QFile file(QStringLiteral(ORVO_FAULT_TABLE_PATH));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(table.toUtf8());
        const QStringList arguments = QCoreApplication::arguments();
        // Besides -v1 and -v2, the -vs option prints the table as well. noquote() keeps the line
        // breaks as they are, so the output can be pasted as Markdown.
        if (qEnvironmentVariableIntValue("ORVO_PRINT_FAULT_TABLE") || arguments.contains(u"-v1"_s)
            || arguments.contains(u"-v2"_s) || arguments.contains(u"-vs"_s))
            qInfo().noquote() << table;
    }

    void init()
    {
        GraphQLGateway::setLimitsForTesting(GraphQLGateway::Limits());
        // A check-in's reload comes at its turn, a minute after the last lists in the program; a
        // short turn lets each case see it.
        ParticipantsRepository::setReloadSpacingForTesting(300);
        QVERIFY(BackendSetup::startClean(m_emulator));
        Dialogs::instance()->resultAlertClosed();
        m_escaped.clear();
        m_shown.clear();
    }

    void cleanup()
    {
        ParticipantsRepository::setReloadSpacingForTesting(0);
        QVERIFY(m_emulator.clearFaults());
        settle();
    }

    void operationUnderFault_data()
    {
        QTest::addColumn<int>("operationIndex");
        QTest::addColumn<int>("faultIndex");
        for (qsizetype o = 0; o < operations().size(); ++o) {
            const Operation &operation = operations().at(o);
            for (qsizetype i = 0; i < faults().size(); ++i) {
                const QString name =
                    operation.graphqlName + u" / "_s + operation.screen + u" / "_s + faults().at(i).label;
                QTest::newRow(qPrintable(name)) << int(o) << int(i);
            }
        }
    }

    void operationUnderFault()
    {
        QFETCH(int, operationIndex);
        QFETCH(int, faultIndex);
        const Operation &operation = operations().at(operationIndex);
        const Fault &fault = faults().at(faultIndex);

        Run run{operation, fault};
        drive(run);
        const Outcome &outcome = run.outcome;
        const std::unique_ptr<Heartbeat> &beat = run.beat;
        QVERIFY2(beat && outcome.sent >= 0, "the case never reached its operation");
        const int sent = outcome.sent;

        TableRow row{operation.graphqlName,
                     operation.screen,
                     fault.label,
                     outcome.shown,
                     outcome.lost.isEmpty() ? u"kept"_s : u"LOST: "_s + outcome.lost.join(u"; "_s),
                     QString::number(sent),
                     u"%1 turns, longest pause %2 ms of %3 ms"_s.arg(beat->beats())
                         .arg(beat->longestPauseMs())
                         .arg(beat->elapsedMs())};
        for (QString *cell : {&row.operation, &row.screen, &row.fault, &row.shown, &row.kept, &row.loop})
            *cell = markdownCell(*cell);
        tableRows().append(row);

        // A change leaves once and is never sent again behind the operator's back. A read may be sent a
        // second time by the network stack when the connection it went out on was closed before the
        // answer (an idle keep-alive connection the server dropped looks just the same).
        if (operation.mutation || fault.kind != u"close"_s)
            QCOMPARE(sent, 1);
        else
            QVERIFY(sent == 1 || sent == 2);
        QVERIFY2(outcome.lost.isEmpty(), qPrintable(outcome.lost.join(u"; "_s)));
        // The loop kept turning all along: a blocking wait for the answer would stop it for the
        // whole wait, which for the time-out is the whole deadline.
        QVERIFY(beat->beats() > 0);
        QVERIFY2(beat->longestPauseMs() < Deadline.count(),
                 qPrintable(u"the event loop stood still for %1 ms"_s.arg(beat->longestPauseMs())));
        QCOMPARE(outcome.shown, operation.expected.of(fault.family));
    }
};

namespace {

const QList<Operation> &operations()
{
    const QString deprecated = u"Campo obsoleto consultado; a resposta pode estar incompleta."_s;
    const QString connection = u"Falha de conexão. Verifique sua internet."_s;
    const QString notConfirmed =
        u"alert WARNING “Atenção”: Não foi possível confirmar o check-in. Verifique sua conexão e tente novamente."_s;
    const QString eventsLoaded = u"EventsLoaded (4 cards)"_s;
    const QString eventsFailed = u"EventsError: Falha ao carregar eventos: Exception: Erro ao buscar eventos"_s;
    const QString cachedLists = u"ParticipantsLoaded (92 people)"_s;
    const QString signOutFailed = u"SignOutFailed: Erro ao realizar logout: Exception: Erro ao realizar o logout"_s;
    const QString googleFailed = u"LoginFailed: Login cancelado pelo usuário."_s;
    const QString participantsFailed = u"ParticipantsError: Erro ao carregar participantes: Exception: "_s;
    const auto detailsLoaded = [&](const QString &name) -> Expected {
        return {u"Error: "_s + connection, u"Loaded ("_s + name + u')',
                u"Error: Participante inválido: o campo \"id\" deveria ser um texto"_s, u"Error: "_s + deprecated};
    };
    const auto checkIn = [](const QString &shown, int move, bool done) {
        return shown
            + u", present count %1 once the lists are back (%2)"_s.arg(
                move >= 0 ? u"+"_s + QString::number(move) : QString::number(move),
                done ? u"done at the backend"_s : u"not done at the backend"_s);
    };

    static const QList<Operation> list{
        {.graphqlName = u"CheckUserProvider"_s,
         .screen = u"login screen, Continuar"_s,
         .start = Start::SignedOut,
         .drive = &FaultTableTest::driveEmailCheck,
         .expected = {u"LoginFailed: Não foi possivel checar o e-mail. Verifique sua conexão."_s, u"EmailAccepted"_s,
                      u"LoginFailed: Este e-mail não tem autorização para entrar no aplicativo de PDV"_s,
                      u"LoginFailed: Erro ao checar e-mail"_s}},
        {.graphqlName = u"signIn"_s,
         .screen = u"login screen, Entrar"_s,
         .start = Start::SignedOut,
         .drive = &FaultTableTest::drivePasswordSignIn,
         .expected = {u"LoginFailed: Falha de conexão ao tentar fazer login."_s,
                      {},
                      u"LoginFailed: Dados do usuário inválidos: o campo 'id' está ausente ou não é texto."_s,
                      u"LoginFailed: "_s + deprecated},
         .mutation = true},
        {.graphqlName = u"ValidateUser"_s,
         .screen = u"home page, events load"_s,
         .start = Start::SignedIn,
         .drive = &FaultTableTest::driveEventsLoad,
         .expected = {eventsLoaded, {}, eventsLoaded, eventsLoaded}},
        {.graphqlName = u"sign_out"_s,
         .screen = u"account menu, Sair"_s,
         .start = Start::SignedIn,
         .drive = &FaultTableTest::driveSignOut,
         .expected = {signOutFailed, {}, u"SignedOut"_s, signOutFailed + u" (the backend ended the session anyway)"_s},
         .mutation = true},
        {.graphqlName = u"oauthSignInMutation"_s,
         .screen = u"login screen, Google"_s,
         .start = Start::SignedOut,
         .drive = &FaultTableTest::driveGoogleSignIn,
         .expected = {googleFailed, {}, googleFailed, googleFailed},
         .mutation = true},
        {.graphqlName = u"userPasswordUpdateMutation"_s,
         .screen = u"change-password screen, Salvar"_s,
         .start = Start::SignedIn,
         .drive = &FaultTableTest::drivePasswordChange,
         .expected = {u"error line: Erro desconhecido ao alterar a senha."_s,
                      {},
                      u"notice: Senha alterada com sucesso!"_s,
                      u"error line: "_s + deprecated},
         .mutation = true},
        {.graphqlName = u"ViewerEvents"_s,
         .screen = u"home page, events load"_s,
         .start = Start::SignedIn,
         .drive = &FaultTableTest::driveEventsLoad,
         .expected = {eventsFailed, eventsLoaded, eventsFailed, eventsFailed}},
        {.graphqlName = u"EventData"_s,
         .screen = u"event page, opening"_s,
         .start = Start::SignedIn,
         .drive = &FaultTableTest::driveEventData,
         .expected = {u"EventDataError: Exception: "_s + connection, u"EventDataLoaded"_s,
                      u"EventDataError: Exception: Evento inválido: o campo \"name\" deveria ser um texto"_s,
                      u"EventDataError: Exception: "_s + deprecated}},
        {.graphqlName = u"EventLists"_s,
         .screen = u"event page, first opening (no cache)"_s,
         .start = Start::SignedInNoCache,
         .drive = &FaultTableTest::driveFirstOpening,
         .expected = {participantsFailed + connection, cachedLists,
                      participantsFailed
                          + u"Lista de participantes inválida: o campo \"lists\" deveria ser um objeto com \"nodes\""_s,
                      participantsFailed + deprecated}},
        {.graphqlName = u"EventLists"_s,
         .screen = u"event page, opening with a cache"_s,
         .start = Start::SignedIn,
         .drive = &FaultTableTest::driveCachedOpening,
         .expected = {cachedLists, {}, cachedLists, cachedLists},
         .showsEscapes = false},
        {.graphqlName = u"InvitationDetails"_s,
         .screen = u"details panel, ticket holder"_s,
         .start = Start::PageOpen,
         .drive = &FaultTableTest::driveTicketDetails,
         .expected = detailsLoaded(u"Inês Vasconcelos Brandão"_s)},
        {.graphqlName = u"InvitationDetails"_s,
         .screen = u"details panel, list guest"_s,
         .start = Start::PageOpen,
         .drive = &FaultTableTest::driveGuestDetails,
         .expected = detailsLoaded(u"Joaquim Falcão"_s)},
        {.graphqlName = u"v2_check_in"_s,
         .screen = u"event page, check-in"_s,
         .start = Start::PageOpen,
         .drive = &FaultTableTest::driveCheckInFromPage,
         .expected = {checkIn(notConfirmed, 0, false),
                      {},
                      checkIn(u"notice: "_s + CheckinOperations::CheckedInNotice, +1, true),
                      checkIn(notConfirmed, +1, true)},
         .mutation = true},
        {.graphqlName = u"v2_check_in"_s,
         .screen = u"details panel, Fazer check-in"_s,
         .start = Start::PageOpen,
         .drive = &FaultTableTest::driveCheckInFromPanel,
         .expected = {checkIn(u"card “Check-in pendente”"_s, 0, false),
                      {},
                      checkIn(u"card “Check-in realizado”"_s, +1, true),
                      checkIn(u"card “Check-in realizado”"_s, +1, true)},
         .mutation = true},
        {.graphqlName = u"undo_check_in"_s,
         .screen = u"event page, undo"_s,
         .start = Start::PageOpen,
         .drive = &FaultTableTest::driveUndoFromPage,
         .expected = {checkIn(u"alert WARNING: "_s + connection, 0, false),
                      {},
                      checkIn(u"notice: "_s + CheckinOperations::UndoneNotice, -1, true),
                      checkIn(u"alert WARNING: "_s + deprecated, -1, true)},
         .mutation = true},
        {.graphqlName = u"undo_check_in"_s,
         .screen = u"details panel, Desfazer check-in"_s,
         .start = Start::PageOpen,
         .drive = &FaultTableTest::driveUndoFromPanel,
         .expected = {checkIn(u"card “Check-in realizado”"_s, 0, false),
                      {},
                      checkIn(u"card “Check-in pendente”"_s, -1, true),
                      checkIn(u"card “Check-in pendente”"_s, -1, true)},
         .mutation = true},
    };
    return list;
}

// Gives the enumerator's name, such as "LoginFailed". The texts in expectedFor() contain these
// names, so renaming an enumerator changes what the test compares.
QString loginState(LoginController::LoginState state)
{
    return QString::fromLatin1(QMetaEnum::fromType<LoginController::LoginState>().valueToKey(state));
}

template<typename Enum> QString enumName(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(value));
}

QString signedText(int n)
{
    return (n >= 0 ? u"+"_s : QString()) + QString::number(n);
}

} // namespace

bool FaultTableTest::prepare(Run &run)
{
    const Start start = run.operation.start;
    if (start != Start::SignedOut && !BackendSetup::signInDemo()) {
        run.outcome.shown = u"(could not sign in)"_s;
        return false;
    }
    if (start == Start::SignedOut)
        PreferencesStore::instance().setValue(PreferenceKeys::PrintCheckin, u"false"_s);
    // The table is the door that waits for the backend: with check-in offline on, a check-in under a
    // network fault is kept and sent later instead (offlinecheckintest).
    PreferencesStore::instance().setValue(PreferenceKeys::CheckinOffline, u"false"_s);
    BackendReach::instance().setOfflineForTesting(false);

    if (start == Start::SignedIn || start == Start::PageOpen) {
        run.page = openEvent();
        if (start != Start::PageOpen) {
            run.page->dispose();
            run.page.reset();
        }
        settle();
    }
    run.before = stored();
    m_emulator.clearRequests();

    QJsonObject extra = run.fault.extra;
    extra.insert(u"operation"_s, run.operation.graphqlName);
    if (!m_emulator.injectFault(run.fault.kind, 1, extra)) {
        run.outcome.shown = u"(could not inject the fault)"_s;
        return false;
    }
    GraphQLGateway::setLimitsForTesting({Deadline, AnswerCap});
    Dialogs::instance()->resultAlertClosed();
    m_shown.clear();
    m_escaped.clear();
    return true;
}

void FaultTableTest::drive(Run &run)
{
    if (!prepare(run))
        return;
    (this->*run.operation.drive)(run);
    if (!m_escaped.isEmpty() && run.operation.showsEscapes)
        run.outcome.shown += u" [escaped: "_s + m_escaped.join(u"; "_s) + u']';
}

void FaultTableTest::keptAsBefore(Run &run, const Stored &now, bool cacheMayChange)
{
    const Stored &before = run.before;
    QStringList &lost = run.outcome.lost;
    if (now.user != before.user)
        lost.append(u"stored user or print switch changed"_s);
    if (now.cachePeople == -2 || (before.cachePeople >= 0 && now.cachePeople != before.cachePeople))
        lost.append(
            u"participants cache no longer whole (%1 → %2 people)"_s.arg(before.cachePeople).arg(now.cachePeople));
    else if (!cacheMayChange && before.cacheText && now.cacheText != before.cacheText)
        lost.append(u"participants cache rewritten"_s);
}

void FaultTableTest::driveEmailCheck(Run &run)
{
    LoginController login;
    login.setEmailField(m_emulator.account(u"demo"_s)[u"email"_s].toString());
    run.beat = std::make_unique<Heartbeat>();
    awaitTask(login.checkEmailTask());
    countSent(run);
    run.outcome.shown =
        loginState(login.state()) + (login.errorMessage().isEmpty() ? QString() : u": "_s + login.errorMessage());
    keptAsBefore(run, stored());
}

void FaultTableTest::drivePasswordSignIn(Run &run)
{
    QObject screen;
    LoginController login;
    login.setScreen(&screen);
    run.beat = std::make_unique<Heartbeat>();
    const QJsonObject demo = m_emulator.account(u"demo"_s);
    awaitTask(login.signInTask(demo[u"email"_s].toString(), demo[u"password"_s].toString()));
    countSent(run);
    judgeSignIn(run, login);
}

void FaultTableTest::driveGoogleSignIn(Run &run)
{
    QObject screen;
    LoginController login;
    login.setScreen(&screen);
    run.beat = std::make_unique<Heartbeat>();
    m_browser.port = freePort();
    login.setGoogleLoopback({m_browser.port, 10s, 0ms});
    awaitTask(login.signInWithGoogleTask());
    countSent(run);
    judgeSignIn(run, login);
}

void FaultTableTest::judgeSignIn(Run &run, const LoginController &login)
{
    run.outcome.shown =
        loginState(login.state()) + (login.errorMessage().isEmpty() ? QString() : u": "_s + login.errorMessage());
    const Stored now = stored();
    if (login.state() == LoginController::LoginSucceeded) {
        if (!now.userComplete())
            run.outcome.lost.append(u"signed in without a complete stored user"_s);
    } else {
        keptAsBefore(run, now);
    }
}

void FaultTableTest::driveEventsLoad(Run &run)
{
    QObject screen;
    EventsController events;
    events.setScreen(&screen);
    run.beat = std::make_unique<Heartbeat>();
    awaitTask(events.load(EventsController::UpcomingFilter));
    waitUntil([&] { return events.state() != EventsController::EventsLoading; });
    countSent(run);
    QString &shown = run.outcome.shown;
    shown = enumName(events.state()) + (events.errorMessage().isEmpty() ? QString() : u": "_s + events.errorMessage());
    if (events.state() == EventsController::EventsLoaded)
        shown += u" (%1 cards)"_s.arg(events.events()->rowCount());
    settle();
    keptAsBefore(run, stored());
    if (!sessionAccepted())
        run.outcome.lost.append(u"session cookie gone"_s);
}

void FaultTableTest::driveSignOut(Run &run)
{
    AccountMenuController menu;
    run.beat = std::make_unique<Heartbeat>();
    awaitTask(menu.signOutTask());
    countSent(run);
    QString &shown = run.outcome.shown;
    shown =
        enumName(menu.signOutState()) + (menu.signOutMessage().isEmpty() ? QString() : u": "_s + menu.signOutMessage());
    const Stored now = stored();
    if (menu.signOutState() == AccountMenuController::SignedOut) {
        if (!now.user.isEmpty() || now.cacheText)
            run.outcome.lost.append(u"signed out but something stayed stored"_s);
    } else {
        keptAsBefore(run, now);
        if (!sessionAccepted() && now.user.contains(PreferenceKeys::IdUser))
            shown += u" (the backend ended the session anyway)"_s;
    }
}

void FaultTableTest::drivePasswordChange(Run &run)
{
    ChangePasswordController change;
    showMessages(&change);
    change.setProperty("currentPassword", m_emulator.account(u"demo"_s)[u"password"_s].toString());
    change.setProperty("newPassword", NewPassword);
    change.setProperty("confirmation", NewPassword);
    run.beat = std::make_unique<Heartbeat>();
    awaitTask(change.saveTask());
    countSent(run);
    run.outcome.shown =
        change.errorMessage().isEmpty() ? shownJoined(u"(nothing)"_s) : u"error line: "_s + change.errorMessage();
    const Stored now = stored();
    if (change.errorMessage().isEmpty()) {
        if (!now.user.isEmpty())
            run.outcome.lost.append(u"password changed but the operator stayed signed in"_s);
    } else {
        keptAsBefore(run, now);
    }
}

FaultTableTest::Opening FaultTableTest::openUnderFault(Run &run, bool awaitAnswer)
{
    EventDataController eventData;
    int published = 0;
    const QMetaObject::Connection publishing =
        connect(ParticipantsRepository::instance().observe(mainEvent()), &EventListsObservable::changed, this,
                [&published] { ++published; });
    run.beat = std::make_unique<Heartbeat>();
    eventData.open(mainEvent());
    waitUntil([&] {
        return eventData.eventState() != EventDataController::EventDataLoading
            && eventData.participantsState() != EventDataController::ParticipantsLoading
            && eventData.participantsState() != EventDataController::ParticipantsInitial;
    });
    // The backend's answer behind the cached lists ends in fresh lists, or in a failure that escapes.
    if (awaitAnswer)
        waitUntil([&] { return !m_escaped.isEmpty() || published > 1; }, int(Deadline.count()) + 10000);
    disconnect(publishing);
    countSent(run);
    Opening opening;
    opening.event = enumName(eventData.eventState())
        + (eventData.eventErrorMessage().isEmpty() ? QString() : u": "_s + eventData.eventErrorMessage());
    opening.people = enumName(eventData.participantsState());
    if (eventData.participantsState() == EventDataController::ParticipantsLoaded)
        opening.people += u" (%1 people)"_s.arg(peopleIn(*eventData.lists()));
    else if (!eventData.participantsErrorMessage().isEmpty())
        opening.people += u": "_s + eventData.participantsErrorMessage();
    eventData.dispose();
    settle();
    keptAsBefore(run, stored());
    return opening;
}

void FaultTableTest::loadDetails(Run &run, bool fromLists)
{
    ParticipantDetailsController panel;
    showMessages(&panel);
    panel.setParticipationId(fixture(fromLists ? u"absentInvitation"_s : u"absentTicket"_s));
    panel.setFromLists(fromLists);
    panel.setEventData(run.page.get());
    run.beat = std::make_unique<Heartbeat>();
    awaitTask(panel.loadTask());
    countSent(run);
    QString &shown = run.outcome.shown;
    shown = enumName(panel.state()) + (panel.errorText().isEmpty() ? QString() : u": "_s + panel.errorText());
    if (panel.state() == ParticipantDetailsController::Loaded)
        shown += u" ("_s + panel.details().name + u')';
    run.page->dispose();
    settle();
    keptAsBefore(run, stored());
}

void FaultTableTest::actFromPage(Run &run, const QString &id, bool undo)
{
    CheckinOperations operations;
    showMessages(&operations);
    operations.setEventData(run.page.get());
    operations.setLabelPrintStarter([](const QString &, bool, const LabelOverrides &) {});
    run.beat = std::make_unique<Heartbeat>();
    awaitTask(undo ? operations.undoCheckInTask(id) : operations.checkInTask(id));
    countSent(run);
}

QString FaultTableTest::actFromPanel(Run &run, const QString &id, bool undo)
{
    ParticipantDetailsController panel;
    showMessages(&panel);
    panel.setParticipationId(id);
    panel.setEventData(run.page.get());
    panel.setLabelPrintStarter([](const QString &, bool, const LabelOverrides &) {});
    awaitTask(panel.loadTask());
    run.beat = std::make_unique<Heartbeat>();
    awaitTask(undo ? panel.confirmedUndoTask() : panel.checkInTask());
    countSent(run);
    if (panel.state() != ParticipantDetailsController::Loaded)
        return u"panel error: "_s + panel.errorText();
    return panel.details().checked ? u"card “Check-in realizado”"_s : u"card “Check-in pendente”"_s;
}

void FaultTableTest::actOnRow(Run &run, RowAction action)
{
    EventDataController &page = *run.page;
    ListsReload reload(ParticipantsRepository::instance().observe(mainEvent()), page.lists().get());
    RowChange change;
    change.undo = action.undo;
    change.id = fixture(action.undo ? u"presentTicket"_s : u"absentTicket"_s);
    change.arrivedBefore = arrivedAtBackend(change.id);
    change.presentBefore = page.present();
    QString panelStatus;
    if (action.fromPanel)
        panelStatus = actFromPanel(run, change.id, action.undo);
    else
        actFromPage(run, change.id, action.undo);
    const int moved = page.present() - change.presentBefore;
    change.arrivedAfter = arrivedAtBackend(change.id);

    judgeRightAfter(run, change, moved);
    const int settled = judgeReload(run, change, reload);
    QStringList seen;
    if (!panelStatus.isEmpty())
        seen.append(panelStatus);
    seen.append(m_shown);
    seen.append(u"present count %1 once the lists are back"_s.arg(signedText(settled)));
    run.outcome.shown =
        seen.join(u", "_s) + (change.atBackend() ? u" (done at the backend)"_s : u" (not done at the backend)"_s);
    page.dispose();
    settle();
    const Stored now = stored();
    keptAsBefore(run, now, true);
    if (now.cacheText && cachedArrival(*now.cacheText, change.id) != std::optional<bool>(change.arrivedAfter))
        run.outcome.lost.append(u"the cache and the backend disagree on the arrival"_s);
}

void FaultTableTest::judgeRightAfter(Run &run, const RowChange &change, int moved)
{
    // Right after the action the count has moved only for a change the backend made (a reload of
    // the lists that lands meanwhile recounts them from the backend, which never breaks this).
    if (moved != 0 && moved != change.rightMove())
        run.outcome.lost.append(u"present count moved by %1 right after the action while the backend %2"_s.arg(
            signedText(moved), change.atBackend() ? u"changed the arrival"_s : u"changed nothing"_s));
    const QString successNotice = change.undo ? CheckinOperations::UndoneNotice : CheckinOperations::CheckedInNotice;
    if (m_shown.contains(u"notice: "_s + successNotice) && !change.atBackend())
        run.outcome.lost.append(u"success shown for a change the backend never made"_s);
}

int FaultTableTest::judgeReload(Run &run, const RowChange &change, ListsReload &reload)
{
    QStringList &lost = run.outcome.lost;
    if (!waitUntil([&] { return reload.fresh() > 0; }, int(Deadline.count()) + 10000))
        lost.append(u"the lists were not reloaded after the answer"_s);
    reload.stop();
    // After the reload the lists every view of the event observes, and the count, show what the
    // backend holds.
    const std::shared_ptr<const EventLists> lists = reload.observable()->value();
    if (!lists)
        lost.append(u"the page lost its lists"_s);
    else if (presentIn(*lists, change.id) != change.arrivedAfter)
        lost.append(u"the page and the backend disagree on the arrival after the reload"_s);
    const int settled = run.page->present() - change.presentBefore;
    if (settled != change.rightMove())
        lost.append(u"present count %1 after the reload for a backend change of %2"_s.arg(
            signedText(settled), signedText(change.rightMove())));
    return settled;
}

QTEST_MAIN(FaultTableTest)
#include "faulttabletest.moc"
