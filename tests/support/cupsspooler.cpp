/*
 * Runs a throwaway cupsd for the printing tests and reads back what was printed. The scheduler's
 * files, socket and captured jobs share one temporary folder, and start() must succeed before
 * queues are added, since lpadmin finds the scheduler through the environment set there. A job
 * then passes through the capture script into its queue's output folder, where jobs() finds it.
 * The PdfProbe functions are independent of the scheduler: each runs a command-line tool on a file
 * and parses what it prints.
 */
#include "cupsspooler.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr int StartSeconds = 20;
constexpr int ClientMs = 20000;
// A Unix socket path must fit in sockaddr_un.
constexpr qsizetype MaxSocketPath = 100;

// Leaves 40 characters of room for what follows: "/orvo-cups-XXXXXX" takes 17 and "/cups.sock" 10.
// A temporary path of up to 59 characters is therefore kept, and a longer one gives way to /tmp.
QString temporaryRoot()
{
    const QString tmp = QDir::tempPath();
    return tmp.size() + 40 < MaxSocketPath ? tmp : u"/tmp"_s;
}

// The system folders are searched as well, because a normal user's PATH often lacks the sbin
// folders where cupsd and lpadmin live. The result is empty when the tool is in neither place.
QString findTool(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {u"/usr/sbin"_s, u"/sbin"_s, u"/usr/bin"_s});
    return path;
}

// A short write counts as failure. The permissions are set explicitly at the end, so the umask
// does not decide who may read or run the file.
bool writeFile(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

// Copies the job's document (the file named last, or standard input) to the folder of the device
// URI "capture:<folder>", with the job's title beside it; a partial copy never carries the .pdf
// name. Without arguments it tells CUPS what it is, as every backend must.
const QByteArray CaptureBackend = R"sh(#!/bin/sh
if [ $# -eq 0 ]; then echo 'file capture "Unknown" "Capture to a folder"'; exit 0; fi
out="${DEVICE_URI#capture:}"
part="$out/job-$1.part"
if [ $# -ge 6 ]; then cat "$6" > "$part" || exit 1; else cat > "$part" || exit 1; fi
job="$out/job-$(printf '%06d' "$1")"
printf '%s' "$3" > "$job.title"
mv "$part" "$job.pdf"
)sh";

// Returns whatever was printed, even after a failure, so a caller that must tell "nothing found"
// from "tool failed" has to pass `ok`. That is false for a tool that cannot start, crashes, exits
// with another code than 0 or runs longer than 20 seconds; in the last case the process is killed
// when the local QProcess is destroyed.
QByteArray run(const QString &program, const QStringList &arguments, bool *ok = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(ClientMs);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

} // namespace

CupsSpooler::CupsSpooler() : m_dir(temporaryRoot() + u"/orvo-cups-XXXXXX"_s) {}

CupsSpooler::~CupsSpooler()
{
    stop();
}

QString CupsSpooler::socketPath() const
{
    return m_dir.filePath(u"cups.sock"_s);
}

QStringList CupsSpooler::clientEnvironment() const
{
    return {u"CUPS_SERVER="_s + socketPath(), u"CUPS_SERVERROOT="_s + m_dir.filePath(u"client"_s)};
}

QString CupsSpooler::outputDir(const QString &queue) const
{
    return m_dir.filePath(u"out/"_s + queue);
}

bool CupsSpooler::writeFiles()
{
    const QString root = m_dir.path();
    // The configuration below names these folders again, so a rename has to be made in both
    // places.
    for (const QString &folder :
         {u"bin/backend"_s, u"spool"_s, u"cache"_s, u"state"_s, u"tmp"_s, u"logs"_s, u"out"_s, u"client"_s}) {
        if (!QDir(root).mkpath(folder))
            return false;
    }
    // The scheduler's programs are the system's, plus the capture backend.
    const QDir system(u"/usr/lib/cups"_s);
    // The backend folder is left out because it was just made as a real folder, to which the
    // capture script can be added. Linking fails when a name is already taken, so the folder must
    // be fresh.
    for (const QString &entry : system.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry != u"backend"_s && !QFile::link(system.filePath(entry), root + u"/bin/"_s + entry))
            return false;
    }
    const QDir backends(system.filePath(u"backend"_s));
    // A backend that cannot be linked is no failure: addQueue() uses only the capture backend.
    for (const QString &entry : backends.entryList(QDir::Files | QDir::NoDotAndDotDot))
        QFile::link(backends.filePath(entry), root + u"/bin/backend/"_s + entry);
    // Owner-only: when cupsd runs as root it then runs the backend as root too, which can write the
    // output folder whoever owns it.
    if (!writeFile(root + u"/bin/backend/capture"_s, CaptureBackend,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;

    // Anyone on the socket may do anything: the socket sits in a folder of this test alone.
    const QString cupsd = uR"(Listen %1
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
)"_s.arg(socketPath());
    // arg() replaces every %1 with the same root, so all the scheduler's working files stay inside
    // the temporary folder.
    const QString files = uR"(ServerRoot %1
ServerBin %1/bin
DataDir /usr/share/cups
RequestRoot %1/spool
CacheDir %1/cache
StateDir %1/state
TempDir %1/tmp
ErrorLog %1/logs/error_log
AccessLog %1/logs/access_log
PageLog %1/logs/page_log
SystemGroup root
)"_s.arg(root);
    const auto readable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    return writeFile(root + u"/cupsd.conf"_s, cupsd.toUtf8(), readable)
        && writeFile(root + u"/cups-files.conf"_s, files.toUtf8(), readable);
}

// Every failure leaves its reason in m_error. Once the environment has been switched it stays so
// even when a later step fails, until stop() runs, at the latest from the destructor.
bool CupsSpooler::start()
{
    if (!m_dir.isValid()) {
        m_error = u"no temporary folder"_s;
        return false;
    }
    const QString cupsd = findTool(u"cupsd"_s);
    if (cupsd.isEmpty() || findTool(u"lpadmin"_s).isEmpty()) {
        m_error = u"cupsd or lpadmin missing (scripts/setup installs cups and cups-client)"_s;
        return false;
    }
    if (!writeFiles()) {
        m_error = u"cannot write the scheduler's files in "_s + m_dir.path();
        return false;
    }

    // This process and every client it starts talk to this scheduler only, with no lpoptions or
    // client.conf of the machine and no PRINTER/LPDEST choosing another default.
    m_hadPreviousServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    // qgetenv() gives an empty result for both an unset and an empty variable; the flag above lets
    // stop() tell them apart.
    m_previousServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", socketPath().toUtf8());
    qputenv("CUPS_SERVERROOT", m_dir.filePath(u"client"_s).toUtf8());
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");

    m_cupsd.setProgram(cupsd);
    // -f keeps cupsd in the foreground. Without it the daemon would detach, and m_cupsd would no
    // longer stand for the running scheduler.
    m_cupsd.setArguments(
        {u"-f"_s, u"-c"_s, m_dir.filePath(u"cupsd.conf"_s), u"-s"_s, m_dir.filePath(u"cups-files.conf"_s)});
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
    // Should this process die without cleaning up, the scheduler goes with it.
    m_cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    m_cupsd.start();
    if (!m_cupsd.waitForStarted()) {
        m_error = u"cupsd did not start: "_s + m_cupsd.errorString();
        return false;
    }
    const QString lpstat = findTool(u"lpstat"_s);
    const QDeadlineTimer deadline(StartSeconds * 1000);
    // A started process may not answer yet, so lpstat is asked only once the socket file exists,
    // with 50 ms between tries. The text test is enough to tell the answers apart: "is not
    // running" does not contain "is running".
    while (!deadline.hasExpired()) {
        if (m_cupsd.state() != QProcess::Running) {
            m_error = u"cupsd ended: "_s + QString::fromLocal8Bit(m_cupsd.readAll());
            return false;
        }
        if (QFile::exists(socketPath()) && run(lpstat, {u"-r"_s}).contains("is running"))
            return true;
        QThread::msleep(50);
    }
    m_error = u"cupsd did not answer on "_s + socketPath();
    return false;
}

// Blocks for up to about 15 seconds: 10 for cupsd to end by itself after the terminate request,
// then 5 more after the kill.
void CupsSpooler::stop()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
    if (m_hadPreviousServer)
        qputenv("CUPS_SERVER", m_previousServer);
    else
        qunsetenv("CUPS_SERVER");
    qunsetenv("CUPS_SERVERROOT");
    m_hadPreviousServer = false;
}

// Unlike run(), this merges standard error into the output, so that the tool's own complaint ends
// up in m_error. A success does not clear m_error, so read it only after a false result.
bool CupsSpooler::runClient(const QString &program, const QStringList &arguments)
{
    bool ok = false;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(findTool(program), arguments);
    ok = process.waitForFinished(ClientMs) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        m_error = program + u": "_s + QString::fromLocal8Bit(process.readAll()).trimmed();
    return ok;
}

bool CupsSpooler::addQueue(const QString &queue, bool makeDefault)
{
    // The capture script does not create its folder, so it has to exist before the first job
    // arrives.
    if (!QDir().mkpath(outputDir(queue)))
        return false;
    // The place of -E matters: after -p it enables the queue and lets it accept jobs, while before
    // it lpadmin would take it as a request for encryption. A queue "labels" gets a device URI
    // ending in "/out/labels", the part the script uses as its target.
    if (!runClient(u"lpadmin"_s, {u"-p"_s, queue, u"-E"_s, u"-v"_s, u"capture:"_s + outputDir(queue)}))
        return false;
    return !makeDefault || setDefault(queue);
}

bool CupsSpooler::setDefault(const QString &queue)
{
    return runClient(u"lpadmin"_s, {u"-d"_s, queue});
}

// Only the queue goes; its captured files stay, and jobs() still lists them.
bool CupsSpooler::removeQueue(const QString &queue)
{
    return runClient(u"lpadmin"_s, {u"-x"_s, queue});
}

QStringList CupsSpooler::jobs(const QString &queue) const
{
    const QDir dir(outputDir(queue));
    QStringList paths;
    // Name order is job order because the script pads the number to six digits: job-000009 sorts
    // before job-000010, where 9 and 10 unpadded would not. Jobs still being copied end in .part
    // and do not match.
    for (const QString &name : dir.entryList({u"job-*.pdf"_s}, QDir::Files, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

// The script writes the title before it gives the document its .pdf name, so a job listed by
// jobs() already has its title file. An unreadable title file gives an empty string.
QString CupsSpooler::jobTitle(const QString &job)
{
    QString path = job;
    path.replace(QRegularExpression(u"\\.pdf$"_s), u".title"_s);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

PdfProbe::Info PdfProbe::info(const QString &pdf)
{
    bool ok = false;
    const QString text = QString::fromUtf8(run(u"pdfinfo"_s, {pdf}, &ok));
    Info info;
    if (!ok)
        return info;
    // The multiline option lets ^ match at the start of each output line, not only at the start of
    // the whole text. A line "Page size: 595 x 842 pts" gives width 595 and height 842.
    static const QRegularExpression pages(u"^Pages:\\s+(\\d+)"_s, QRegularExpression::MultilineOption);
    static const QRegularExpression size(u"^Page size:\\s+([0-9.]+) x ([0-9.]+) pts"_s,
                                         QRegularExpression::MultilineOption);
    if (const auto m = pages.match(text); m.hasMatch())
        info.pages = m.captured(1).toInt();
    if (const auto m = size.match(text); m.hasMatch()) {
        info.width = m.captured(1).toDouble();
        info.height = m.captured(2).toDouble();
    }
    return info;
}

QStringList PdfProbe::textLines(const QString &pdf)
{
    const QString text = QString::fromUtf8(run(u"pdftotext"_s, {pdf, u"-"_s}));
    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        // pdftotext marks a page break with a form feed, which would otherwise stick to the first
        // line of the next page and spoil comparisons.
        const QString trimmed = line.trimmed().remove(QChar(u'\f'));
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

QList<PdfProbe::Word> PdfProbe::words(const QString &pdf)
{
    const QString html = QString::fromUtf8(run(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s}));
    static const QRegularExpression word(
        u"<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"_s);
    QList<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
        QString text = m.captured(5);
        // The ampersand comes last so that nothing is decoded twice: "&amp;lt;" must end as the
        // literal "&lt;", but replacing &amp; first would turn it into "<".
        text.replace(u"&lt;"_s, u"<"_s)
            .replace(u"&gt;"_s, u">"_s)
            .replace(u"&quot;"_s, u"\""_s)
            .replace(u"&amp;"_s, u"&"_s);
        words.append({text, QRectF(from, to)});
    }
    return words;
}

bool PdfProbe::renderPng(const QString &pdf, const QString &png, int dpi)
{
    // pdftoppm adds the extension itself, so "label.png" is passed as "label"; otherwise the file
    // would be called "label.png.png". A name without the extension gets one.
    QString prefix = png;
    if (prefix.endsWith(u".png"_s))
        prefix.chop(4);
    bool ok = false;
    run(u"pdftoppm"_s, {u"-r"_s, QString::number(dpi), u"-png"_s, u"-singlefile"_s, pdf, prefix}, &ok);
    return ok && QFile::exists(prefix + u".png"_s);
}

// Every barcode type is switched off before QR is switched on, so other codes in the picture are
// ignored. A text that holds a line break comes back as several entries.
QStringList PdfProbe::qrTexts(const QString &png)
{
    // --raw: the decoded texts alone, one per line.
    const QByteArray out = run(u"zbarimg"_s, {u"--quiet"_s, u"--raw"_s, u"-Sdisable"_s, u"-Sqrcode.enable"_s, png});
    QStringList texts;
    for (const QByteArray &line : out.split('\n')) {
        if (!line.isEmpty())
            texts.append(QString::fromUtf8(line));
    }
    return texts;
}

QList<PdfProbe::Font> PdfProbe::fonts(const QString &pdf)
{
    bool ok = false;
    const QStringList lines = QString::fromUtf8(run(u"pdffonts"_s, {pdf}, &ok)).split(u'\n');
    QList<Font> fonts;
    if (!ok || lines.size() < 2)
        return fonts;
    // The columns are as wide as the dashes under their headings: a name may hold spaces.
    QList<std::pair<qsizetype, qsizetype>> columns;
    static const QRegularExpression dashes(u"-+"_s);
    for (auto it = dashes.globalMatch(lines.at(1)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        columns.append({m.capturedStart(), m.capturedLength()});
    }
    // Column 0, the font's name, and column 3, whether it is embedded, are read below, so at least
    // four are needed.
    if (columns.size() < 4)
        return fonts;
    for (const QString &line : lines.mid(2)) {
        if (line.trimmed().isEmpty())
            continue;
        const auto column = [&line](std::pair<qsizetype, qsizetype> at) {
            return line.mid(at.first, at.second).trimmed();
        };
        Font font;
        font.name = column(columns.at(0));
        // A subset tag is six letters and a plus sign: in "ABCDEF+Symbola" the plus is at index 6
        // and seven characters go. A name with its first plus elsewhere is kept whole.
        if (const qsizetype plus = font.name.indexOf(u'+'); plus == 6)
            font.name.remove(0, plus + 1);
        font.embedded = column(columns.at(3)) == u"yes"_s;
        fonts.append(font);
    }
    return fonts;
}
