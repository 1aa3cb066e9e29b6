#include "qtprintingservice.h"

#include "core/apperror.h"
#include "debugconsole.h"
#include "modaldialog.h"

#include <QApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPromise>
#include <QThread>

#include <functional>
#include <memory>

#ifdef Q_OS_WIN
// The spooler's default printer; the other systems ask CUPS through Qt instead.
#include "core/platform/win32/win32api.h"
#endif

using namespace Qt::StringLiterals;

namespace {

// The printing thread. Qt's printer support is not safe to load from several threads at once, so
// every call into it from here is made on this one thread, in the order asked.
class PrintThread
{
public:
    static PrintThread &instance()
    {
        // Never destroyed: a job still spooling at exit ends with the process.
        static auto *thread = new PrintThread;
        return *thread;
    }

    template<typename Job> auto run(Job job) -> QFuture<std::invoke_result_t<Job>>
    {
        using Result = std::invoke_result_t<Job>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        QMetaObject::invokeMethod(
            m_context,
            [promise, job = std::move(job)]() mutable {
                try {
                    if constexpr (std::is_void_v<Result>)
                        job();
                    else
                        promise->addResult(job());
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            },
            Qt::QueuedConnection);
        return future;
    }

private:
    PrintThread() : m_thread(new QThread), m_context(new QObject)
    {
        m_thread->setObjectName(u"orvo-printing"_s);
        m_context->moveToThread(m_thread);
        m_thread->start();
    }

    QThread *m_thread;
    QObject *m_context;
};

PrinterEntry entryOf(const QPrinterInfo &info)
{
    PrinterEntry entry;
    entry.url = info.printerName();
    entry.name = info.printerName().isEmpty() ? entry.url : info.printerName();
    entry.model = info.makeAndModel();
    entry.location = info.location();
    entry.comment = info.description();
    entry.isDefault = info.isDefault();
    entry.isAvailable = info.state() != QPrinter::Error;
    return entry;
}

// Paints the document on a configured printer. The page is always the label's own, whatever the
// printer or the dialog proposed.
bool paintOn(QPrinter &printer, const LabelDocument &document)
{
    printer.setFullPage(true);
    printer.setPageLayout(document.pageLayout());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    document.paint(painter);
    return painter.end();
}

std::optional<QString> askDefaultPrinterName()
{
#ifdef Q_OS_WIN
    // Not compiled yet on Windows. The name is the one Qt's printer list carries (EnumPrinters),
    // "\\server\queue" for a shared printer.
    const Win32::Lookup answer = Win32::defaultPrinterName();
    switch (answer.outcome) {
    case Win32::Lookup::Outcome::Found:
        return QString::fromWCharArray(answer.text.data(), qsizetype(answer.text.size()));
    case Win32::Lookup::Outcome::Absent:
        return std::nullopt;
    case Win32::Lookup::Outcome::Failed:
        break;
    }
    // A spooler that cannot answer (stopped, say) is a failure, not "no default": the caller writes it
    // to the debug console before falling back to the dialog.
    const std::wstring reason = Win32::errorText(answer.error);
    throw AppError(QString::fromWCharArray(reason.data(), qsizetype(reason.size())));
#else
    const QString name = QPrinterInfo::defaultPrinterName();
    if (name.isEmpty())
        return std::nullopt;
    return name;
#endif
}

} // namespace

QCoro::Task<QList<PrinterEntry>> QtPrintingService::printers()
{
    QFuture<QList<PrinterEntry>> listing = PrintThread::instance().run([] {
        QList<PrinterEntry> entries;
        for (const QPrinterInfo &info : QPrinterInfo::availablePrinters())
            entries.append(entryOf(info));
        return entries;
    });
    co_return co_await listing;
}

QCoro::Task<bool> QtPrintingService::printDirect(PrinterEntry printer, LabelDocument document, QString jobName)
{
    QFuture<bool> printing = PrintThread::instance().run([printer, document, jobName] {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer.url);
        if (info.isNull())
            throw AppError(u"Impressora indisponível: "_s + printer.name);
        QPrinter target(info, QPrinter::HighResolution);
        target.setDocName(jobName);
        return paintOn(target, document);
    });
    co_return co_await printing;
}

QCoro::Task<bool> QtPrintingService::printWithDialog(LabelDocument document, QString jobName)
{
    // The dialog is a widget: a process without widgets (a tool, a test) has no one to ask.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw AppError(u"Seletor de impressora indisponível"_s);
    // The dialog is a window of the interface thread; only the painting goes to the printing thread.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setFullPage(true);
    printer->setPageLayout(document.pageLayout());
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get());
    dialog->setObjectName(u"labelPrintDialog"_s);
    dialog->setWindowTitle(u"Imprimir etiqueta"_s);
    // The answer reaches the awaiter through the dialog's own event queue, so the dialog must outlive
    // it: deleted here, never on close.
    const int result = co_await ModalDialog::open(dialog.data());
    if (dialog)
        dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return false;
    QFuture<bool> printing = PrintThread::instance().run([printer, document] { return paintOn(*printer, document); });
    co_return co_await printing;
}

QCoro::Task<std::optional<QString>> SystemDefaultPrinterName::name()
{
    QFuture<std::optional<QString>> asking = PrintThread::instance().run([]() -> std::optional<QString> {
        try {
            return askDefaultPrinterName();
        } catch (...) {
            DebugConsole::write(u"Erro ao detectar impressora padrão: "_s
                                + describeException(std::current_exception()));
            return std::nullopt;
        }
    });
    co_return co_await asking;
}
