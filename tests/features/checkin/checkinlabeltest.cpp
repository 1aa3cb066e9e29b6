#include "backendemulator.h"
#include "backendsetup.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "cupsspooler.h"
#include "emulatortest.h"
#include "features/checkin/checkinoperations.h"
#include "features/participants/eventdatacontroller.h"
#include "testenvironment.h"

#include <QApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// A scanned ticket at the door, with label printing on: the backend checks the person in once and
// the label comes out of the default printer of a real CUPS scheduler, carrying the person's code.
class CheckinLabelTest : public EmulatorTest
{
    Q_OBJECT

    static constexpr int JobWaitMs = 30000;
    const QString Label = u"Label"_s;

    CupsSpooler m_spooler;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_spooler.start(), qPrintable(m_spooler.errorString()));
        QVERIFY2(m_spooler.addQueue(Label, true), qPrintable(m_spooler.errorString()));
        startEmulator();
    }

    // Every case starts from a fresh backend, where the person is not in yet.
    void init() { startSignedIn(); }

    void scannedTicketPrintsItsLabel_data()
    {
        QTest::addColumn<QString>("printCheckin");
        QTest::addColumn<bool>("printed");
        QTest::newRow("printing on") << u"true"_s << true;
        QTest::newRow("printing off") << u"false"_s << false;
    }

    void scannedTicketPrintsItsLabel()
    {
        QFETCH(QString, printCheckin);
        QFETCH(bool, printed);

        const QString id = m_emulator.fixture(u"labelTicket"_s);
        QVERIFY(!id.isEmpty());
        PreferencesStore::instance().setValue(PreferenceKeys::PrintCheckin, printCheckin);
        EventDataController eventData;
        eventData.open(m_emulator.fixture(u"mainEvent"_s));
        QTRY_COMPARE(eventData.participantsState(), EventDataController::ParticipantsLoaded);
        QVERIFY(m_emulator.clearRequests());
        const qsizetype jobsBefore = m_spooler.jobs(Label).size();

        CheckinOperations operations;
        operations.setEventData(&eventData);
        QSignalSpy finished(&operations, &CheckinOperations::finished);
        // The reader types the code in capitals; the label's own code form comes back.
        operations.submitScannedCode(u"V1_"_s + id.toUpper());
        QTRY_COMPARE(finished.size(), 1);

        QCOMPARE(m_emulator.requests(u"v2_check_in"_s).size(), 1);
        QVERIFY(!m_emulator.participation(id).value(u"arrived_at"_s).toString().isEmpty());
        if (!printed) {
            // The label would be on its way by now; nothing is.
            QTest::qWait(1500);
            QCOMPARE(m_spooler.jobs(Label).size(), jobsBefore);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_spooler.jobs(Label).size(), jobsBefore + 1, JobWaitMs);
        const QString job = m_spooler.jobs(Label).last();
        const PdfProbe::Info info = PdfProbe::info(job);
        QCOMPARE(info.pages, 1);
        QVERIFY(qAbs(info.width - 82.2047) <= 0.5 && qAbs(info.height - 255.1181) <= 0.5);
        QCOMPARE(PdfProbe::textLines(job).join(u" | "_s), u"Ana Souza | Recife - PE"_s);
        const QString png = m_dir.filePath(u"checkin-label.png"_s);
        QVERIFY(PdfProbe::renderPng(job, png));
        const QStringList codes = PdfProbe::qrTexts(png);
        QCOMPARE(codes.size(), 1);
        QVERIFY2(codes.first().endsWith(u"?id="_s + id), qPrintable(codes.first()));
    }

    // With the network gone the check-in is kept for later and the label still comes out, made from
    // what the event's kept lists know: the name and the person's code.
    void labelComesOutWithoutTheBackend()
    {
        const QString id = m_emulator.fixture(u"absentTicket"_s);
        const QStringList words =
            m_emulator.participation(id).value(u"participant_name"_s).toString().split(u' ', Qt::SkipEmptyParts);
        QVERIFY(words.size() >= 2);
        PreferencesStore::instance().setValue(PreferenceKeys::PrintCheckin, u"true"_s);
        EventDataController eventData;
        eventData.open(m_emulator.fixture(u"mainEvent"_s));
        QTRY_COMPARE(eventData.participantsState(), EventDataController::ParticipantsLoaded);
        const qsizetype jobsBefore = m_spooler.jobs(Label).size();
        m_emulator.setReachable(false);

        CheckinOperations operations;
        operations.setEventData(&eventData);
        QSignalSpy finished(&operations, &CheckinOperations::finished);
        operations.submitScannedCode(u"v1_"_s + id);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);

        QTRY_COMPARE_WITH_TIMEOUT(m_spooler.jobs(Label).size(), jobsBefore + 1, JobWaitMs);
        m_emulator.setReachable(true);
        const QString job = m_spooler.jobs(Label).last();
        QCOMPARE(PdfProbe::textLines(job).value(0), words.first() + u' ' + words.last());
        const QString png = m_dir.filePath(u"offline-label.png"_s);
        QVERIFY(PdfProbe::renderPng(job, png));
        const QStringList codes = PdfProbe::qrTexts(png);
        QCOMPARE(codes.size(), 1);
        QVERIFY2(codes.first().endsWith(id), qPrintable(codes.first()));
        QVERIFY(m_emulator.participation(id).value(u"arrived_at"_s).isNull());
    }

    // A guest-list invitation gets its label too: scanned (the answer names the kind) or checked in
    // from a row of the lists tab. Its details are loaded as an invitation, not as a ticket.
    void listGuestGetsALabel_data()
    {
        QTest::addColumn<bool>("scanned");
        QTest::newRow("scanned") << true;
        QTest::newRow("row of the lists tab") << false;
    }

    void listGuestGetsALabel()
    {
        QFETCH(bool, scanned);
        const QString id = m_emulator.fixture(u"absentInvitation"_s);
        QVERIFY(!id.isEmpty());
        const QStringList words =
            m_emulator.participation(id).value(u"participant_name"_s).toString().split(u' ', Qt::SkipEmptyParts);
        QVERIFY(!words.isEmpty());
        PreferencesStore::instance().setValue(PreferenceKeys::PrintCheckin, u"true"_s);
        EventDataController eventData;
        eventData.open(m_emulator.fixture(u"mainEvent"_s));
        QTRY_COMPARE(eventData.participantsState(), EventDataController::ParticipantsLoaded);
        QVERIFY(m_emulator.clearRequests());
        const qsizetype jobsBefore = m_spooler.jobs(Label).size();

        CheckinOperations operations;
        operations.setEventData(&eventData);
        QSignalSpy finished(&operations, &CheckinOperations::finished);
        if (scanned)
            operations.submitScannedCode(u"v1_"_s + id);
        else
            operations.checkIn(id, {}, true);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(m_emulator.requests(u"v2_check_in"_s).size(), 1);

        QTRY_COMPARE_WITH_TIMEOUT(m_spooler.jobs(Label).size(), jobsBefore + 1, JobWaitMs);
        const QString job = m_spooler.jobs(Label).last();
        const QString name = words.size() == 1 ? words.first() : words.first() + u' ' + words.last();
        QCOMPARE(PdfProbe::textLines(job).value(0), name);
        const QJsonArray details = m_emulator.requests(u"InvitationDetails"_s);
        QCOMPARE(details.size(), 1);
        QVERIFY(details.first()[u"json"_s][u"query"_s].toString().contains(u"node_type: INVITATION"_s));
    }
};

QTEST_MAIN(CheckinLabelTest)
#include "checkinlabeltest.moc"
