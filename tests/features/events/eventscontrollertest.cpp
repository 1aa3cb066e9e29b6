/*
 * Runs EventsController against an emulated backend and checks what it sends, shows and stores.
 * The emulator starts once and the app's settings are pointed at its addresses; a clean start then
 * precedes each test function and data row. A typical test signs in, loads a filter, waits for the
 * state to settle, and compares the controller's lists with the requests the emulator recorded.
 * The sign-out tests look at stored preferences, navigator signals and webhook posts instead, so
 * their spies and captures must exist before the load starts.
 */
#include "features/events/eventscontroller.h"
#include "app/startup.h"
#include "awaittask.h"
#include "backendemulator.h"
#include "backendsetup.h"
#include "core/backend/graphqlgateway.h"
#include "core/config/environment.h"
#include "core/diagnostics/webhookreporter.h"
#include "core/storage/preferencesstore.h"
#include "core/zone.h"
#include "fakeplatformfacts.h"
#include "features/auth/logincontroller.h"
#include "messagecapture.h"
#include "testenvironment.h"
#include "ui/navigator.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class EventsControllerTest : public QObject
{
    Q_OBJECT

    BackendEmulator m_emulator;
    QTemporaryDir m_dir;
    // Made in initTestCase and held until the test object goes, so the facts outlast the single
    // test functions.
    std::unique_ptr<FakePlatformFacts> m_facts;

    void signIn() { QVERIFY(BackendSetup::signInDemo()); }

    // Runs one load and lets the queued state changes land.
    void load(EventsController &controller, const QString &filter)
    {
        awaitTask(controller.load(filter));
        // QTRY_VERIFY keeps the event loop turning while it polls, which is what delivers the
        // queued changes. It accepts any settled state, error included, so callers check which one
        // they got.
        QTRY_VERIFY(controller.state() != EventsController::EventsLoading);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The URLs used below come from the running emulator, so a failed start ends the function
        // here.
        QVERIFY2(m_emulator.start(), qPrintable(m_emulator.errorString()));
        m_facts = std::make_unique<FakePlatformFacts>();
        m_facts->exeDir = m_dir.path();
        QVERIFY(BackendSetup::pointAt(m_dir.path(), m_emulator.graphqlUrl().toString(),
                                      m_emulator.webhookUrl(u"aviso"_s).toString(),
                                      m_emulator.webhookUrl(u"erro"_s).toString()));
    }

    // Qt Test calls this before each test function and each data row. The exact request counts
    // below, such as one sign_out per row, rely on that.
    void init() { QVERIFY(BackendSetup::startClean(m_emulator)); }

    void sendsTheFilterAsVariables_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QJsonArray>("states");
        QTest::addColumn<QString>("direction");
        QTest::newRow("upcoming") << u"PROXIMOS"_s << QJsonArray{u"UNSTARTED"_s, u"HAPPENING"_s} << u"ASC"_s;
        QTest::newRow("past") << u"PASSADOS"_s << QJsonArray{u"FINISHED"_s} << u"DESC"_s;
        // An unknown filter falls back to the upcoming one: OUTRO must send UNSTARTED and
        // HAPPENING, ascending, just as PROXIMOS does.
        QTest::newRow("anything else") << u"OUTRO"_s << QJsonArray{u"UNSTARTED"_s, u"HAPPENING"_s} << u"ASC"_s;
    }

    void sendsTheFilterAsVariables()
    {
        QFETCH(QString, filter);
        QFETCH(QJsonArray, states);
        QFETCH(QString, direction);
        signIn();
        EventsController controller;
        load(controller, filter);
        QCOMPARE(controller.state(), EventsController::EventsLoaded);

        const QJsonObject variables =
            m_emulator.requests(u"ViewerEvents"_s).last()[u"json"_s][u"variables"_s].toObject();
        // QJsonObject returns its keys sorted, so this comparison is independent of the order they
        // were sent in, and it also fails on any extra variable.
        QCOMPARE(variables.keys(), (QStringList{u"eventsFilter"_s, u"sort"_s}));
        QCOMPARE(variables[u"eventsFilter"_s][u"start_state"_s].toArray(), states);
        QVERIFY(variables[u"sort"_s].isObject()); // one object, not a list
        QCOMPARE(variables[u"sort"_s][u"by"_s].toString(), u"STARTS_AT"_s);
        QCOMPARE(variables[u"sort"_s][u"dir"_s].toString(), direction);
    }

    void loadedGridKeepsOnlyManageableEvents()
    {
        signIn();
        EventsController controller;
        load(controller, u"PROXIMOS"_s);
        QCOMPARE(controller.state(), EventsController::EventsLoaded);
        QVERIFY(controller.loadedEvents());
        const auto &all = controller.shownPage().nodes();
        qsizetype manageable = 0;
        for (const Event &event : all)
            manageable += event.isManageable() ? 1 : 0;
        // Without at least one event that is not manageable, the row count below would match even
        // if the grid filtered nothing.
        QVERIFY2(manageable < all.size(), "the demo has an upcoming event the user may not manage");
        // The grid model drops the events that are not manageable, while shownPage() still holds
        // them.
        QCOMPARE(controller.events()->rowCount(), manageable);
    }

    // Out of reach, the home screen shows the last events answer of the filter, marked as such, and
    // never the events' access tokens from disk; the next answer replaces it.
    void outOfReachShowsTheKeptEvents()
    {
        signIn();
        EventsController controller;
        load(controller, u"PROXIMOS"_s);
        QCOMPARE(controller.state(), EventsController::EventsLoaded);
        QVERIFY(!controller.showingKept());
        const qsizetype shown = controller.events()->rowCount();
        // Rules out comparing zero rows with zero rows once the backend is out of reach.
        QVERIFY(shown > 0);
        QString keptText;
        for (const QString &key : PreferencesStore::instance().keysWithPrefix(u"events_kept_"_s))
            keptText += PreferencesStore::instance().value(key, QString());
        // Shows that the kept text does carry the field, with null in it; otherwise the next check
        // would pass on text that has no tokens at all.
        QVERIFY(keptText.contains(u"access_token\":null"_s));
        QVERIFY(!keptText.contains(u"access_token\":\""_s));

        m_emulator.setReachable(false);
        load(controller, u"PROXIMOS"_s);
        QCOMPARE(controller.state(), EventsController::EventsLoaded);
        QVERIFY(controller.showingKept());
        QCOMPARE(controller.events()->rowCount(), shown);

        // A filter with nothing kept fails as before.
        load(controller, u"PASSADOS"_s);
        // Answers are kept per filter: only PROXIMOS was loaded in this test, so PASSADOS has
        // nothing to fall back on.
        QCOMPARE(controller.state(), EventsController::EventsError);

        m_emulator.setReachable(true);
        load(controller, u"PROXIMOS"_s);
        QVERIFY(!controller.showingKept());
    }

    void missingUserIdSignsOutWithoutTheEventsQuery_data()
    {
        QTest::addColumn<QString>("storedId"); // null: absent
        QTest::newRow("absent") << QString();
        QTest::newRow("empty") << u""_s;
    }

    void missingUserIdSignsOutWithoutTheEventsQuery()
    {
        QFETCH(QString, storedId);
        PreferencesStore::instance().setValue(u"email"_s, u"ana.ribeiro@example.com"_s);
        // A null id skips the write, so the key stays absent; the other row stores an empty value.
        // Both must lead to the same sign-out.
        if (!storedId.isNull())
            PreferencesStore::instance().setValue(u"id_user"_s, storedId);
        MessageCapture capture;
        QSignalSpy reset(Navigator::appNavigatorKey(), &Navigator::resetRequested);
        EventsController controller;
        // Awaited directly, since load() would also wait for the state to leave EventsLoading, and
        // this path is judged by its sign-out and navigation.
        awaitTask(controller.load(u"PROXIMOS"_s));

        QVERIFY(capture.lines().contains(u"esta caindo aqui"_s));
        QCOMPARE(m_emulator.requests(u"sign_out"_s).size(), 1);
        QCOMPARE(m_emulator.requests(u"ViewerEvents"_s).size(), 0);
        // Neither query goes out, so the missing id is noticed before the backend is asked about
        // the user.
        QCOMPARE(m_emulator.requests(u"ValidateUser"_s).size(), 0);
        QVERIFY(!PreferencesStore::instance().contains(u"email"_s));
        QCOMPARE(reset.size(), 1);
    }

    void rejectedSessionSignsOut()
    {
        signIn();
        // Expiring after the sign-in leaves the user id stored, so the load gets past the missing
        // id case and meets the rejected session.
        QVERIFY(m_emulator.expireSessions());
        MessageCapture capture;
        EventsController controller;
        awaitTask(controller.load(u"PROXIMOS"_s));
        QVERIFY(capture.lines().contains(u"Sessão inválida. Realizando logout..."_s));
        QCOMPARE(m_emulator.requests(u"ViewerEvents"_s).size(), 0);
        QVERIFY(!PreferencesStore::instance().contains(u"id_user"_s));
    }

    // The backend does not confirm the sign-out (down, or refusing every request): nothing is cleared,
    // but the failure is reported as any escaped error is, and the login screen opens instead of the
    // events page spinning for good.
    void failedSignOutStillLeadsToTheLoginScreen_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("rejected session") << true;
        QTest::newRow("no stored user id") << false;
    }

    void failedSignOutStillLeadsToTheLoginScreen()
    {
        QFETCH(bool, signedIn);
        if (signedIn) {
            signIn();
            QVERIFY(m_emulator.expireSessions());
        } else {
            PreferencesStore::instance().setValue(u"email"_s, u"ana.ribeiro@example.com"_s);
        }
        // The fault is limited to sign_out, so the load reaches the sign-out by its usual route
        // and only that step fails.
        QVERIFY(m_emulator.injectFault(u"http500"_s, 1, {{u"operation"_s, u"sign_out"_s}}));
        Zone::setHandler(&Startup::zoneErrorHook);
        QSignalSpy replaced(Navigator::appNavigatorKey(), &Navigator::replaceRequested);
        QSignalSpy reset(Navigator::appNavigatorKey(), &Navigator::resetRequested);

        EventsController controller;
        awaitTask(controller.load(u"PROXIMOS"_s));
        // Cleared before the checks, because a failing QCOMPARE returns at once and would leave
        // the handler set for later tests.
        Zone::setHandler({});

        QCOMPARE(m_emulator.requests(u"sign_out"_s).size(), 1);
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(replaced.first().first().value<Navigator::Screen>(), Navigator::LoginScreen);
        // A confirmed sign-out resets the navigator, as the missing id test shows; a failed one
        // replaces the screen and must not do both.
        QCOMPARE(reset.size(), 0);
        QCOMPARE(PreferencesStore::instance().value(u"email"_s, QString()), u"ana.ribeiro@example.com"_s);
        // The report is posted in the background, so the emulator's list is read only after
        // pending posts finish, within five seconds.
        QVERIFY(WebhookReporter::waitForPending(std::chrono::seconds(5)));
        bool reported = false;
        for (const QJsonValue &post : m_emulator.webhooks()) {
            const QJsonObject embed = post[u"body"_s][u"embeds"_s][0].toObject();
            // One matching post is enough; title and description must match in the same embed.
            reported = reported
                || (embed[u"title"_s].toString() == u"CRASH: Erro Fatal (C++ Zone)"_s
                    && embed[u"description"_s].toString().contains(u"Exception: Erro ao realizar o logout"_s));
        }
        QVERIFY2(reported, qPrintable(QString::fromUtf8(QJsonDocument(m_emulator.webhooks()).toJson())));
    }

    void failuresAndEmptyResults()
    {
        signIn();
        EventsController controller;
        load(controller, u"PROXIMOS"_s);
        QCOMPARE(controller.state(), EventsController::EventsLoaded);
        // Taken as a number now, to compare after two failed loads.
        const qsizetype upcoming = controller.loadedEvents()->nodes().size();

        // The backend's refusal (a network failure shows the kept answer instead).
        QVERIFY(m_emulator.injectFault(u"graphqlError"_s, 1, {{u"operation"_s, u"ViewerEvents"_s}}));
        load(controller, u"PROXIMOS"_s);
        // PROXIMOS was answered just before, yet a refusal still ends in the error state.
        QCOMPARE(controller.state(), EventsController::EventsError);
        QCOMPARE(controller.errorMessage(), u"Falha ao carregar eventos: Exception: Erro ao buscar eventos"_s);

        // The empty scenario keeps the accounts but has no events.
        QVERIFY(m_emulator.reset(u"empty"_s));
        signIn();
        load(controller, u"PASSADOS"_s);
        QCOMPARE(controller.state(), EventsController::EventsError);
        QCOMPARE(controller.errorMessage(), u"Nenhum evento encontrado"_s);
        // Neither the refusal nor the empty answer replaces the last loaded list, so it still has
        // the upcoming events.
        QCOMPARE(controller.loadedEvents()->nodes().size(), upcoming);
    }

    void searchWorksOnTheLastLoadedList()
    {
        EventsController controller;
        controller.search(u"x"_s); // nothing loaded yet: nothing happens
        // Gives a queued state change the chance to land, so the check does not pass merely by
        // being early.
        QCoreApplication::processEvents();
        QCOMPARE(controller.state(), EventsController::EventsInitial);

        signIn();
        load(controller, u"PROXIMOS"_s);
        // A copy, so the full list stays at hand for comparison while searches change the shown
        // page.
        const QList<Event> all = controller.loadedEvents()->nodes();
        const QString name = all.first().name().value_or(QString());
        QVERIFY(name.size() > 3);

        // Searching in upper case and comparing in lower case below shows that the match ignores
        // case.
        controller.search(name.left(4).toUpper());
        // Strictly fewer, so the search must have removed something; the result lands later, hence
        // the polling.
        QTRY_VERIFY(controller.shownPage().nodes().size() < all.size());
        for (const Event &event : controller.shownPage().nodes())
            QVERIFY(event.name()->toLower().contains(name.left(4).toLower()));

        // An empty search brings back the whole list without another load.
        controller.search(QString());
        QTRY_COMPARE(controller.shownPage().nodes().size(), all.size());
    }
};

// Runs on a QCoreApplication, without a GUI. The moc include is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_GUILESS_MAIN(EventsControllerTest)
#include "eventscontrollertest.moc"
