/*
 * Prints labels through the app's own path into a CUPS spooler run for the tests, then reads the
 * resulting PDFs back: page size, text, fonts and the QR code in the rendered picture. Participant
 * labels first fetch their details from an emulated backend. Where the case is about choosing a
 * printer or reporting a failure, a fake default-printer name or printing service is installed
 * through setInstance, and cleanup() takes it out again. Spooled jobs pile up over the whole run,
 * so most tests note the count before printing and compare the growth. Preferences are cleared
 * before each case, as a saved printer model would change the layout of the next.
 */
#include "features/printing/labelprint.h"
#include "awaittask.h"
#include "backendemulator.h"
#include "backendsetup.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "cupsspooler.h"
#include "emulatortest.h"
#include "features/participants/records/participant.h"
#include "features/printing/labelcontent.h"
#include "features/printing/labelprinting.h"
#include "features/printing/printingservice.h"
#include "messagecapture.h"
#include "orvoqml.h"
#include "stdoutcapture.h"
#include "testenvironment.h"
#include "ui/assets.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// This is an upper limit only: the waiting checks go on as soon as the job is there.
constexpr int JobWaitMs = 30000;
// Two queues let a test see not just that a job arrived but that it went to the right one.
const QString Label = u"Label"_s;
const QString Other = u"Other"_s;

LabelContent content(const QString &id, const QString &name)
{
    return {u"v1_"_s + id, u"Convidada"_s, u"Recife - PE"_s, name};
}

// A default printer name chosen by the test; nothing means the system has none.
class FixedDefaultName : public DefaultPrinterName
{
public:
    // setInstance receives a plain pointer to this object, so the test keeps ownership and has to
    // keep it alive for as long as a print may ask for the name.
    explicit FixedDefaultName(std::optional<QString> name) : m_name(std::move(name)) {}
    QCoro::Task<std::optional<QString>> name() override { co_return m_name; }

private:
    std::optional<QString> m_name;
};

// A printing service that only records what it was asked to do.
class RecordingService : public PrintingService
{
public:
    // The tests fill this list and its order matters: it is what printers() hands out, and the
    // first matching entry is the one used.
    QList<PrinterEntry> list;
    QList<std::pair<PrinterEntry, QString>> direct;
    QList<LabelLayout> layouts;
    bool accepts = true;
    int dialogs = 0;

    QCoro::Task<QList<PrinterEntry>> printers() override { co_return list; }
    // The call is recorded before the answer is given, so a refused job counts in direct as well.
    // With accepts false this plays a printer that turns the job down.
    QCoro::Task<bool> printDirect(PrinterEntry printer, LabelDocument document, QString jobName) override
    {
        direct.append({printer, jobName});
        layouts.append(document.layout());
        co_return accepts;
    }
    // Counts the request and answers as if the operator had cancelled, so that no window opens
    // even when the code under test asks for one.
    QCoro::Task<bool> printWithDialog(LabelDocument, QString) override
    {
        ++dialogs;
        co_return false;
    }
};

// The "Etiquetas" printer of a recording service and a system default of the given name (empty: none),
// installed for the rest of the test case (cleanup() puts the real ones back).
struct FakePrinting
{
    // Both fakes live inside this struct and their addresses are handed out in the constructor, so
    // it must not be copied or moved and has to outlive the prints of its test.
    RecordingService service;
    FixedDefaultName defaultName;

    FakePrinting(const QString &name, bool accepts) : defaultName(name.isEmpty() ? std::nullopt : std::optional(name))
    {
        PrinterEntry labels;
        labels.name = u"Etiquetas"_s;
        // Only the name is looked up against the default printer; "Etiquetas" is the single entry,
        // so any other default name plays a printer that is not listed.
        labels.url = u"Etiquetas"_s;
        service.list = {labels};
        service.accepts = accepts;
        PrintingService::setInstance(&service);
        DefaultPrinterName::setInstance(&defaultName);
    }
};

// Looks through the application's top-level windows for a visible print dialog and gives null when
// there is none. Hidden ones are skipped, since a dialog already closed may not be deleted yet.
// The dialog stays owned by whoever opened it.
QPrintDialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QPrintDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// The spooler is shared by the tests of this class and is never emptied between them, so a bare
// job count says nothing about a single test.
class LabelPrintTest : public EmulatorTest
{
    Q_OBJECT

    CupsSpooler m_spooler;

    // Adds up both queues, for the tests that must show nothing was printed anywhere.
    int jobCount() const { return int(m_spooler.jobs(Label).size() + m_spooler.jobs(Other).size()); }

private Q_SLOTS:
    // The spooler has to run before queues can be added, and the asset directory has to be set
    // before the fonts are loaded. If a check fails here, Qt Test runs none of the tests, which
    // would otherwise each wait for jobs that cannot come.
    void initTestCase()
    {
        QVERIFY2(m_spooler.start(), qPrintable(m_spooler.errorString()));
        QVERIFY2(m_spooler.addQueue(Label, true), qPrintable(m_spooler.errorString()));
        QVERIFY2(m_spooler.addQueue(Other), qPrintable(m_spooler.errorString()));
        Assets::setDirForTesting(QCoreApplication::applicationDirPath() + u"/assets"_s);
        QVERIFY(Assets::loadFonts());
        startEmulator();
    }

    // Runs before each data row, not just each test, so a horizontal row leaves no printer model
    // behind for a vertical one.
    void init() { PreferencesStore::instance().clear(); }

    // Qt Test calls this after a failed check too, so fakes and a changed default queue do not
    // leak into the next case. The pointers are reset before the spooler is touched, so they are
    // gone even if that last check fails.
    void cleanup()
    {
        DefaultPrinterName::setInstance(nullptr);
        PrintingService::setInstance(nullptr);
        QVERIFY2(m_spooler.setDefault(Label), qPrintable(m_spooler.errorString()));
    }

    void printsEachLayout_data()
    {
        QTest::addColumn<QString>("printerModel"); // absent when empty
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("preview");
        // The empty model means the preference is never written, and the vertical layout is what
        // an unset preference gives.
        QTest::newRow("vertical") << QString() << QSizeF(82.2047, 255.1181)
                                  << QStringList{u"Ana Souza"_s, u"Convidada"_s, u"Recife - PE"_s}
                                  << u"label-vertical.png"_s;
        // The saved text is compared without regard to case: "TRUE" here, "true" and "True" in
        // later tests, all choose the horizontal layout. That layout also prints its lines in
        // capitals.
        QTest::newRow("horizontal, TRUE in capitals")
            << u"TRUE"_s << QSizeF(255.1181, 113.3858) << QStringList{u"ANA SOUZA"_s, u"CONVIDADA"_s, u"RECIFE - PE"_s}
            << u"label-horizontal.png"_s;
    }

    void printsEachLayout()
    {
        QFETCH(QString, printerModel);
        QFETCH(QSizeF, page);
        QFETCH(QStringList, lines);
        QFETCH(QString, preview);
        if (!printerModel.isEmpty())
            PreferencesStore::instance().setValue(PreferenceKeys::PrinterModel, printerModel);
        // Taken before printing, so the wait below can look for exactly one more job.
        const qsizetype before = m_spooler.jobs(Label).size();
        const LabelContent label = content(u"1abe1000-0000-4000-8000-000000000001"_s, u"Ana Souza"_s);
        awaitTask(printLabel(label));

        // The end of the print task only means the job was handed over. The PDF appears in the
        // queue later, so the count is polled rather than compared once.
        QTRY_COMPARE_WITH_TIMEOUT(m_spooler.jobs(Label).size(), before + 1, JobWaitMs);
        const QString job = m_spooler.jobs(Label).last();
        QCOMPARE(CupsSpooler::jobTitle(job), u"Document"_s);
        const PdfProbe::Info info = PdfProbe::info(job);
        QCOMPARE(info.pages, 1);
        // Sizes may differ by up to half a point, which leaves room for rounding on the way
        // through the spooler without hiding a wrong page.
        QVERIFY2(qAbs(info.width - page.width()) <= 0.5, qPrintable(QString::number(info.width)));
        QVERIFY2(qAbs(info.height - page.height()) <= 0.5, qPrintable(QString::number(info.height)));
        // Joining the lines compares their number, order and text in one check, and a failure
        // shows both labels whole.
        QCOMPARE(PdfProbe::textLines(job).join(u" | "_s), lines.join(u" | "_s));
        // The preview people look at is the picture the code is read from.
        QVERIFY(QDir().mkpath(QStringLiteral(ORVO_SHOTS_DIR)));
        // The picture goes to a directory fixed at build time and overwrites the one from the last
        // run, so the current look of each layout can be opened after the tests.
        const QString png = QStringLiteral(ORVO_SHOTS_DIR "/") + preview;
        QVERIFY(PdfProbe::renderPng(job, png));
        QCOMPARE(PdfProbe::qrTexts(png), QStringList{label.qrText});
        // This is a total and not a growth, so it holds only while no earlier test prints to
        // Other. Slots run in the order they are declared, which puts this one ahead of the test
        // that does.
        QCOMPARE(m_spooler.jobs(Other).size(), 0);
    }

    // A name as people write it prints as its text: each direction control closed where the name was
    // cut, combining marks on their letters, emoji and letters Inter lacks from the fonts shipped
    // behind it, and the code still reads.
    void printsNamesAsWritten_data()
    {
        QTest::addColumn<QString>("printerModel");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QStringList>("lines");     // as pdftotext reads them: letters and marks composed
        QTest::addColumn<QStringList>("fallbacks"); // fonts embedded beside Inter
        QTest::addColumn<QString>("preview");

        // The override is closed in "Maria", which the label leaves out; "☕" is DejaVu Sans's, the woman
        // technologist with her skin tone Symbola's. The PDF writer maps only characters of the basic
        // plane back to text, so the sequence is drawn (Symbola is embedded for nothing else) but not
        // read back by pdftotext.
        const QString hostile = u"\u202EAna Maria\u202C de Souza ☕👩🏽‍💻"_s;
        const QString city = u"Sa\u0303o Jose\u0301 dos Campos"_s; // decomposed, as some keyboards send it
        const QStringList fallbacks = {u"DejaVuSans-Bold"_s, u"Symbola"_s};
        QTest::newRow("hostile name, vertical")
            << QString() << hostile << city << QStringList{u"anA ☕"_s, u"São José dos Campos - SP"_s} << fallbacks
            << u"label-hostile-vertical.png"_s;
        // The text reads "ANA" in capitals because the turned word is the same in both directions,
        // so only the vertical row can show the override at work.
        QTest::newRow("hostile name, horizontal")
            << u"true"_s << hostile << city << QStringList{u"ANA ☕"_s, u"SÃO JOSÉ DOS CAMPOS - SP"_s} << fallbacks
            << u"label-hostile-horizontal.png"_s;
        // "Ọ̀" has no composed letter: its grave stays a mark of its own, set on the letter by shaping.
        QTest::newRow("Yoruba name, horizontal")
            << u"true"_s << u"O\u0323\u0300la\u0301 Maria S\u0323o\u0323\u0300la"_s << u"Ibadan"_s
            << QStringList{u"Ọ̀LÁ ṢỌ̀LA"_s, u"IBADAN - SP"_s} << QStringList() << u"label-yoruba.png"_s;
        // The state is "SP" for each of these rows because the test sets it; only name and city
        // come from the data.
        QTest::newRow("Georgian name") << QString() << u"ნინო Maria ბერიძე"_s << u"Recife"_s
                                       << QStringList{u"ნინო ბერიძე"_s, u"Recife - SP"_s}
                                       << QStringList{u"DejaVuSans-Bold"_s} << u"label-georgian.png"_s;
    }

    void printsNamesAsWritten()
    {
        QFETCH(QString, printerModel);
        QFETCH(QString, name);
        QFETCH(QString, city);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, fallbacks);
        QFETCH(QString, preview);
        if (!printerModel.isEmpty())
            PreferencesStore::instance().setValue(PreferenceKeys::PrinterModel, printerModel);
        const QString id = u"1abe1000-0000-4000-8000-00000000000e"_s;
        Participant participant;
        participant.id = id;
        participant.name = name;
        participant.city = city;
        participant.state = u"SP"_s;
        // The name goes through the same shortening as for a real check-in, which is what closes
        // the controls at the cut. The participant has no phone, so the code holds "v1_" and the
        // id, not a link to the given base.
        const LabelContent label = LabelText::assemble(participant, id, {}, {}, u"https://wa.me"_s);
        const qsizetype before = m_spooler.jobs(Label).size();
        awaitTask(printLabel(label));

        QTRY_COMPARE_WITH_TIMEOUT(m_spooler.jobs(Label).size(), before + 1, JobWaitMs);
        const QString job = m_spooler.jobs(Label).last();
        QCOMPARE(PdfProbe::textLines(job).join(u" | "_s), lines.join(u" | "_s));
        QStringList embedded;
        // A font named in the PDF but not embedded would be replaced by whatever the printer has,
        // and the marks and emoji would come out differently there.
        for (const PdfProbe::Font &font : PdfProbe::fonts(job)) {
            QVERIFY2(font.embedded, qPrintable(font.name));
            embedded.append(font.name);
        }
        // Only the listed fonts are demanded, and others may be present. For the Yoruba row the
        // list is empty, so that row rests on the text comparison alone.
        for (const QString &fallback : fallbacks)
            QVERIFY2(embedded.contains(fallback), qPrintable(embedded.join(u", "_s)));
        QVERIFY(QDir().mkpath(QStringLiteral(ORVO_SHOTS_DIR)));
        const QString png = QStringLiteral(ORVO_SHOTS_DIR "/") + preview;
        QVERIFY(PdfProbe::renderPng(job, png));
        QCOMPARE(PdfProbe::qrTexts(png), QStringList{label.qrText});
    }

    void printsAParticipantFromTheBackend_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("field2Key");
        // The overrides come as a list of variants, the form QML hands over. An empty list changes
        // no line.
        QTest::addColumn<QVariantList>("overrides");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("qrBeforeId");
        QTest::newRow("phone, birthday on line 2")
            << u"labelTicket"_s << u"birthday"_s << QVariantList()
            << QStringList{u"Ana Souza"_s, u"04/07/1990"_s, u"Recife - PE"_s} << u"https://wa.me/5581998765432?id="_s;
        QTest::newRow("no phone, line 1 replaced")
            << u"labelTicketNoPhone"_s << u"birthday"_s << QVariantList{u"Bruno L."_s, QVariant(), QVariant()}
            << QStringList{u"Bruno L."_s, u"04-07-1990"_s, u"Recife"_s} << u"v1_"_s;
    }

    void printsAParticipantFromTheBackend()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, field2Key);
        QFETCH(QVariantList, overrides);
        QFETCH(QStringList, lines);
        QFETCH(QString, qrBeforeId);
        startSignedIn();
        PreferencesStore::instance().setValue(PreferenceKeys::LabelField2, field2Key);
        const QString id = m_emulator.fixture(fixture);
        // Stops early when the emulator has no fixture of that name, instead of waiting for a job
        // that will not come.
        QVERIFY(!id.isEmpty());
        const qsizetype before = m_spooler.jobs(Label).size();

        // The false asks for the participant through the ticket query, which the request check at
        // the end confirms.
        awaitTask(printParticipantLabel(id, false, LabelOverrides::fromVariantList(overrides)));

        QTRY_COMPARE_WITH_TIMEOUT(m_spooler.jobs(Label).size(), before + 1, JobWaitMs);
        const QString job = m_spooler.jobs(Label).last();
        QCOMPARE(PdfProbe::textLines(job).join(u" | "_s), lines.join(u" | "_s));
        const QString png = m_dir.filePath(fixture + u".png"_s);
        QVERIFY(PdfProbe::renderPng(job, png));
        // The id is known only once the emulator has started, so the row holds just the part of
        // the code's text that comes before it.
        QCOMPARE(PdfProbe::qrTexts(png), QStringList{qrBeforeId + id});
        // Fresh details from the backend, through the ticket query.
        const QJsonArray requests = m_emulator.requests(u"InvitationDetails"_s);
        // One request and no more: the details are fetched for this print, and fetched once.
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests.first()[u"json"_s][u"query"_s].toString().contains(u"PARTICIPATION_THROUGH_TICKET"_s));
    }

    void reprintFromQml()
    {
        startSignedIn();
        const QString id = m_emulator.fixture(u"labelTicket"_s);
        const qsizetype before = m_spooler.jobs(Label).size();
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        QQmlComponent component(&engine);
        component.setData(
            "import QtQml\nimport Orvo.Printing\nQtObject {\n"
            "  function reprint(id) { LabelPrinting.reprint(id, false, [null, 'Recepção', undefined]) }\n}",
            QUrl());
        // Declared after the engine, so it is destroyed before it; objects made by a component
        // must not outlive their engine.
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        // A QML function with untyped parameters takes them as QVariant, and the call fails if the
        // argument is passed as a QString. The reprint returns nothing, so only the job in the
        // queue shows it has finished.
        QVERIFY(QMetaObject::invokeMethod(page.get(), "reprint", Q_ARG(QVariant, id)));

        QTRY_COMPARE_WITH_TIMEOUT(m_spooler.jobs(Label).size(), before + 1, JobWaitMs);
        QCOMPARE(PdfProbe::textLines(m_spooler.jobs(Label).last()).join(u" | "_s),
                 u"Ana Souza | Recepção | Recife - PE"_s);
    }

    void detailsThatCannotLoadPrintNothing()
    {
        startSignedIn();
        const int before = jobCount();
        // The capture has to be in place before the print starts, or the error line would be
        // missed.
        MessageCapture log;
        // A guest-list member asked for through the ticket query is not a ticket participation.
        awaitTask(printParticipantLabel(m_emulator.fixture(u"absentInvitation"_s), false));
        const QStringList lines = log.lines();
        // The search is by prefix because the rest of the line is the failure's own text. The
        // trace line is expected directly after it.
        const auto failure = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) {
            return line.startsWith(u"Erro ao imprimir etiqueta do check-in: Exception: "_s);
        });
        QVERIFY2(failure != lines.cend(), qPrintable(log.joined()));
        QCOMPARE(*(failure + 1), u"Stack trace: null"_s);
        QCOMPARE(jobCount(), before);
    }

    void defaultPrinterChoosesTheQueue_data()
    {
        QTest::addColumn<QString>("systemDefault"); // set in the spooler
        QTest::addColumn<QString>("reportedName");  // what the default-name source says; empty: the system's
        QTest::addColumn<QString>("queue");
        QTest::newRow("the system's default") << Label << QString() << Label;
        QTest::newRow("another default queue") << Other << QString() << Other;
        // The queue is still found when the reported name is written "lAbEl"; the comparison
        // ignores case.
        QTest::newRow("name differing in case only") << Label << u"lAbEl"_s << Label;
    }

    void defaultPrinterChoosesTheQueue()
    {
        QFETCH(QString, systemDefault);
        QFETCH(QString, reportedName);
        QFETCH(QString, queue);
        QVERIFY(m_spooler.setDefault(systemDefault));
        FixedDefaultName fixed(reportedName);
        // With no reported name the real source stays installed, so those rows also test that the
        // system's default is read from the spooler.
        if (!reportedName.isEmpty())
            DefaultPrinterName::setInstance(&fixed);
        const qsizetype label = m_spooler.jobs(Label).size();
        const qsizetype other = m_spooler.jobs(Other).size();

        awaitTask(printLabel(content(u"caso"_s, u"Ana Souza"_s)));

        // Just one of the two counts may grow, and by one; the other has to stay where it was.
        const qsizetype expectedLabel = label + (queue == Label ? 1 : 0);
        const qsizetype expectedOther = other + (queue == Other ? 1 : 0);
        // The queue that should get the job is waited for first. Comparing both only afterwards
        // makes sure a job sent to the wrong queue had time to show.
        QTRY_COMPARE_WITH_TIMEOUT(m_spooler.jobs(queue).size(), queue == Label ? expectedLabel : expectedOther,
                                  JobWaitMs);
        QCOMPARE(m_spooler.jobs(Label).size(), expectedLabel);
        QCOMPARE(m_spooler.jobs(Other).size(), expectedOther);
    }

    void defaultMissingFromTheListPrintsNothing()
    {
        FixedDefaultName gone(u"Etiquetas-Recepcao"_s);
        DefaultPrinterName::setInstance(&gone);
        const int before = jobCount();
        {
            StdoutCapture console;
            // The printer name is known but not in the service's list, and the task still has to
            // end normally, with the problem told on the console and not thrown at the caller.
            awaitTask(printLabel(content(u"sumiu"_s, u"Ana Souza"_s)));
            QVERIFY(
                console.lines().contains(u"Erro ao imprimir etiqueta: Exception: Impressora padrão não encontrada"_s));
        }
        // The print has ended: nothing was sent that could still arrive.
        QCOMPARE(jobCount(), before);
    }

    // A check-in's own label never opens a window: the print dialog would take the keyboard, and with
    // it the next codes the scanner types. A printer problem is told to the screens instead.
    void automaticLabelOpensNoWindow_data()
    {
        // An empty default name becomes "no default" in FakePrinting. The outcome travels as an
        // int, a type the data table already knows.
        QTest::addColumn<QString>("defaultName"); // empty: the system has none
        QTest::addColumn<bool>("accepts");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("consoleLine");
        QTest::newRow("no default printer")
            << QString() << true << int(PrintOutcome::NoPrinter)
            << u"Nenhuma impressora padrão detectada. Etiqueta do check-in não impressa."_s;
        // A default the service does not list has the same outcome as no default at all; the
        // console line is what tells them apart.
        QTest::newRow("default printer the service does not list")
            << u"Sumiu"_s << true << int(PrintOutcome::NoPrinter)
            << u"Erro ao imprimir etiqueta: Exception: Impressora padrão não encontrada"_s;
        QTest::newRow("the printer refuses the job") << u"Etiquetas"_s << false << int(PrintOutcome::Refused)
                                                     << u"Erro ao imprimir etiqueta: a impressora recusou o trabalho"_s;
        QTest::newRow("printed") << u"Etiquetas"_s << true << int(PrintOutcome::Printed) << QString();
    }

    void automaticLabelOpensNoWindow()
    {
        QFETCH(QString, defaultName);
        QFETCH(bool, accepts);
        QFETCH(int, outcome);
        QFETCH(QString, consoleLine);
        startSignedIn();
        FakePrinting printing(defaultName, accepts);
        const RecordingService &service = printing.service;
        // Connected before the print, so the signal cannot be missed however early it comes.
        QSignalSpy missed(LabelPrinting::instance(), &LabelPrinting::automaticLabelNotPrinted);
        StdoutCapture console;

        const PrintOutcome got =
            awaitTask(printParticipantLabel(m_emulator.fixture(u"labelTicket"_s), false, {}, PrintRequest::Automatic));

        QCOMPARE(int(got), outcome);
        // This counts what was asked of the fake service; the check after it looks for a real
        // dialog opened some other way.
        QCOMPARE(service.dialogs, 0);
        QVERIFY(!openDialog());
        // The screens hear about each failed automatic label exactly once and about a printed one
        // not at all.
        QCOMPARE(missed.size(), outcome == int(PrintOutcome::Printed) ? 0 : 1);
        // The job reaches the service only when the default is in its list. In the refused row it
        // was sent and turned down, so the count is one there as well.
        QCOMPARE(service.direct.size(), defaultName == u"Etiquetas"_s ? 1 : 0);
        if (!consoleLine.isEmpty())
            QVERIFY2(console.lines().contains(consoleLine), qPrintable(console.lines().join(u'\n')));
    }

    // A reprint the operator asked for says how it went, once.
    void reprintTellsTheOutcome_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("defaultName");
        QTest::addColumn<bool>("accepts");
        // Each row fills one of the two notice columns; the empty one tells the test which kind of
        // message to expect.
        QTest::addColumn<QString>("success"); // the success notice, or empty
        QTest::addColumn<QString>("warning"); // the warning notice, or empty
        QTest::newRow("sent") << u"labelTicket"_s << u"Etiquetas"_s << true << LabelPrinting::SentNotice << QString();
        QTest::newRow("refused") << u"labelTicket"_s << u"Etiquetas"_s << false << QString()
                                 << LabelPrinting::RefusedNotice;
        QTest::newRow("default printer not listed")
            << u"labelTicket"_s << u"Sumiu"_s << true << QString() << LabelPrinting::NoPrinterFoundNotice;
        // A list guest asked for as a ticket: the details cannot be loaded.
        QTest::newRow("details not loaded")
            << u"absentInvitation"_s << u"Etiquetas"_s << true << QString() << LabelPrinting::NotPreparedNotice;
    }

    void reprintTellsTheOutcome()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, defaultName);
        QFETCH(bool, accepts);
        QFETCH(QString, success);
        QFETCH(QString, warning);
        startSignedIn();
        FakePrinting printing(defaultName, accepts);
        QSignalSpy messages(LabelPrinting::instance(), &LabelPrinting::message);

        // The reprint gives no task to wait on, so its message is the only sign that it has ended.
        LabelPrinting::instance()->reprint(m_emulator.fixture(fixture), false, {});

        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 10000);
        // Text and kind are compared together, so the right words shown as the wrong kind of
        // notice fail too.
        QCOMPARE(messages.first().first().value<OperatorMessage>(),
                 success.isEmpty() ? OperatorMessage::warning(warning) : OperatorMessage::success(success));
    }

    void noDefaultOpensThePrintDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("operator prints") << true;
        QTest::newRow("operator cancels") << false;
    }

    void noDefaultOpensThePrintDialog()
    {
        QFETCH(bool, accept);
        // Only the app's own question about the default gets the answer "none". The spooler keeps
        // its default queue, which the dialog can then start from.
        FixedDefaultName none(std::nullopt);
        DefaultPrinterName::setInstance(&none);
        const int before = jobCount();
        StdoutCapture console;
        bool ended = false;
        // The print is started without being awaited, because the test has to go on and answer the
        // dialog itself. The flag is passed as a parameter and not captured: this lambda is gone
        // after the statement while the coroutine is still suspended, and parameters live in the
        // coroutine's own frame.
        auto printing = [](bool &ended) -> QCoro::Task<> {
            const LabelContent label = content(u"dialogo"_s, u"Ana Souza"_s);
            QCoro::Task<PrintOutcome> task = printLabel(label);
            co_await std::move(task);
            ended = true;
        }(ended);

        // The dialog comes up only once the event loop runs, which QTRY_VERIFY lets it do between
        // its attempts.
        QTRY_VERIFY(openDialog() != nullptr);
        QVERIFY(console.lines().contains(u"Nenhuma impressora padrão detectada. Abrindo seletor..."_s));
        QPrintDialog *dialog = openDialog();
        QCOMPARE(dialog->printer()->docName(), u"Document"_s);
        QVERIFY(!ended); // the print waits for the operator
        if (accept)
            dialog->accept();
        else
            dialog->reject();
        QTRY_VERIFY(ended);
        if (accept) {
            // The job is counted over both queues but read from Label, where it lands because the
            // dialog is accepted with its printer unchanged.
            QTRY_COMPARE_WITH_TIMEOUT(jobCount(), before + 1, JobWaitMs);
            const QString job = m_spooler.jobs(Label).last();
            const PdfProbe::Info info = PdfProbe::info(job);
            // No printer model is saved, so the vertical page is expected, the same size as in
            // printsEachLayout.
            QVERIFY(qAbs(info.width - 82.2047) <= 0.5 && qAbs(info.height - 255.1181) <= 0.5);
        } else {
            // The task has ended by now, so a cancelled print has nothing left that could still
            // arrive.
            QCOMPARE(jobCount(), before);
        }
    }

    void twoPrintsAtOnceBothArrive()
    {
        const qsizetype before = m_spooler.jobs(Label).size();
        const LabelContent first = content(u"primeira"_s, u"Ana Souza"_s);
        const LabelContent second = content(u"segunda"_s, u"Bruno Lima"_s);
        int ended = 0;
        // Each run takes its label by value, so the coroutine keeps its own copy while suspended.
        // The counter is a reference to the test's variable, which outlives both runs when they
        // finish in time.
        auto run = [](LabelContent label, int &ended) -> QCoro::Task<> {
            QCoro::Task<PrintOutcome> task = printLabel(label);
            co_await std::move(task);
            ++ended;
        };
        // The tasks are kept in variables and not awaited one after the other, which would turn
        // this into two separate prints.
        auto a = run(first, ended);
        auto b = run(second, ended);
        QCOMPARE(ended, 0); // both are under way before either ends
        QTRY_COMPARE_WITH_TIMEOUT(ended, 2, JobWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_spooler.jobs(Label).size(), before + 2, JobWaitMs);
        QStringList codes;
        // Skips the jobs of earlier tests: with 7 before, the loop sees the eighth and ninth.
        for (const QString &job : m_spooler.jobs(Label).mid(before)) {
            // Named after the job's own file, so the second picture does not overwrite the first.
            const QString png = m_dir.filePath(QFileInfo(job).baseName() + u".png"_s);
            QVERIFY(PdfProbe::renderPng(job, png));
            codes += PdfProbe::qrTexts(png);
        }
        // Either job may arrive first. Sorting removes the order, and "v1_primeira" sorts before
        // "v1_segunda", as in the expected list.
        codes.sort();
        QCOMPARE(codes, (QStringList{first.qrText, second.qrText}));
    }

    void firstOfTheCaseTwinsIsUsed()
    {
        RecordingService service;
        const auto printer = [](const QString &name, const QString &url) {
            PrinterEntry entry;
            entry.name = name;
            entry.url = url;
            return entry;
        };
        // The three names differ only in case and none is spelled like the default "EtiQuetas", so
        // no exact match can settle it. The addresses tell which one was taken, and it has to be
        // the first.
        service.list = {printer(u"Etiquetas"_s, u"ipp://a"_s), printer(u"etiquetas"_s, u"ipp://b"_s),
                        printer(u"ETIQUETAS"_s, u"ipp://c"_s)};
        PrintingService::setInstance(&service);
        FixedDefaultName name(u"EtiQuetas"_s);
        DefaultPrinterName::setInstance(&name);
        PreferencesStore::instance().setValue(PreferenceKeys::PrinterModel, u"True"_s);
        awaitTask(printLabel(content(u"gemeas"_s, u"Ana Souza"_s)));
        QCOMPARE(service.direct.size(), 1);
        QCOMPARE(service.direct.first().first.url, u"ipp://a"_s);
        QCOMPARE(service.direct.first().second, u"Document"_s);
        // Comparing the whole list also shows that just one document was sent.
        QCOMPARE(service.layouts, QList<LabelLayout>{LabelLayout::Horizontal});
    }
};

// A full QApplication is needed here, as the print dialog is a widget.
QTEST_MAIN(LabelPrintTest)
#include "labelprinttest.moc"
