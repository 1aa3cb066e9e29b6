#include "app/navigator.h"
#include "awaittask.h"
#include "backendemulator.h"
#include "backendsetup.h"
#include "core/backend/graphqlgateway.h"
#include "core/config/environment.h"
#include "core/storage/preferencesstore.h"
#include "features/auth/logincontroller.h"
#include "orvoqml.h"
#include "quicktesting.h"
#include "testenvironment.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using QuickTesting::find;

class HomePageTest : public QObject
{
    Q_OBJECT

    BackendEmulator m_emulator;
    QTemporaryDir m_dir;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    QQuickItem *item(const QString &name) { return find<QQuickItem>(m_window, name); }
    qsizetype eventQueries() { return m_emulator.requests(u"ViewerEvents"_s).size(); }
    QObject *controller() { return find(m_window, u"eventsController"_s); }
    int state() { return controller()->property("state").toInt(); }
    static constexpr int Loaded = 2;

    void showHome()
    {
        QVERIFY(QuickTesting::showScreen(m_engine, m_window, u"HomePage"_s));
        QTRY_COMPARE_WITH_TIMEOUT(state(), Loaded, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_emulator.start(), qPrintable(m_emulator.errorString()));
        QVERIFY(BackendSetup::pointAt(m_dir.path(), m_emulator.graphqlUrl().toString()));
    }

    void init()
    {
        QVERIFY(BackendSetup::startClean(m_emulator));
        QVERIFY(BackendSetup::signInDemo());
        showHome();
    }

    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
    }

    void showsTheManageableEventsAndTheUser()
    {
        auto *model = qvariant_cast<QAbstractItemModel *>(controller()->property("events"));
        QVERIFY(model);
        QTRY_VERIFY(model->rowCount() > 0);
        QTRY_COMPARE(QuickTesting::findAll(m_window, u"eventCard"_s).size(), model->rowCount());
        QStringList shown;
        for (QObject *name : QuickTesting::findAll(m_window, u"eventName"_s))
            shown.append(name->property("text").toString());
        QVERIFY(shown.contains(model->data(model->index(0, 0), Qt::UserRole + 3).toString()));
        QCOMPARE(item(u"accountName"_s)->property("text").toString(), u"Ana"_s);
        // For people to look at; never compared.
        m_window->grabWindow().save(QCoreApplication::applicationDirPath() + u"/homepage.png"_s);
    }

    void pastTwiceReloadsTwiceAndClearsTheSearch()
    {
        for (int press = 0; press < 2; ++press) {
            item(u"searchField"_s)->setProperty("text", u"samba"_s);
            const qsizetype before = eventQueries();
            QuickTesting::click(item(u"pastToggle"_s));
            QTRY_COMPARE(eventQueries(), before + 1);
            QCOMPARE(item(u"searchField"_s)->property("text").toString(), QString());
            QTRY_COMPARE(state(), Loaded);
        }
        const QJsonObject variables =
            m_emulator.requests(u"ViewerEvents"_s).last()[u"json"_s][u"variables"_s].toObject();
        QCOMPARE(variables[u"eventsFilter"_s][u"start_state"_s].toArray(), QJsonArray{u"FINISHED"_s});
        QCOMPARE(controller()->property("filter").toString(), u"PASSADOS"_s);
    }

    void f5ReloadsOnTheListPageOnly()
    {
        qsizetype before = eventQueries();
        item(u"searchField"_s)->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_F5);
        QTRY_COMPARE(eventQueries(), before + 1);
        QTRY_COMPARE(state(), Loaded);

        QList<QObject *> cards = QuickTesting::findAll(m_window, u"eventCard"_s);
        QVERIFY(!cards.isEmpty());
        auto *card = qobject_cast<QQuickItem *>(cards.first());
        const QString id = card->property("eventId").toString();
        QuickTesting::click(card);
        QTRY_COMPARE(find(m_window, u"homePager"_s)->property("currentIndex").toInt(), 1);
        QCOMPARE(item(u"selectedEventId"_s)->property("text").toString(), id);
        QVERIFY(!item(u"selectedAccessToken"_s)->property("text").toString().isEmpty());

        before = eventQueries();
        QTest::keyClick(m_window, Qt::Key_F5);
        QTest::qWait(300);
        QCOMPARE(eventQueries(), before);
    }
};

QTEST_MAIN(HomePageTest)
#include "homepagetest.moc"
