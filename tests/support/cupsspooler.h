#pragma once

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A private CUPS scheduler for the printing tests: its own cupsd in a temporary folder, listening only
// on a Unix socket there, with queues whose backend ("capture") copies each job's document, as the
// spooler received it, to <outputDir>/<queue>/job-<n>.pdf. start() points this process at it
// (CUPS_SERVER) and away from the machine's own printers and settings; the destructor stops the
// scheduler. Works as root and as a normal user; the machine's own cupsd is never touched.
class CupsSpooler
{
public:
    CupsSpooler();
    ~CupsSpooler();
    CupsSpooler(const CupsSpooler &) = delete;
    CupsSpooler &operator=(const CupsSpooler &) = delete;

    // Starts cupsd and waits until it answers. False (see errorString()) when it cannot.
    bool start();
    void stop();
    QString errorString() const { return m_error; }

    QString socketPath() const;
    // Environment for another process (the program in an end-to-end walk) to print here.
    QStringList clientEnvironment() const;

    // An enabled queue named `queue` that captures its jobs; the default when makeDefault.
    bool addQueue(const QString &queue, bool makeDefault = false);
    bool setDefault(const QString &queue);
    bool removeQueue(const QString &queue);

    // The captured documents of a queue, oldest first.
    QStringList jobs(const QString &queue) const;
    QString outputDir(const QString &queue) const;
    // The title the job was sent under.
    static QString jobTitle(const QString &job);

private:
    bool runClient(const QString &program, const QStringList &arguments);
    bool writeFiles();

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_error;
    QByteArray m_previousServer;
    bool m_hadPreviousServer = false;
};

// What a person checks on a printed label, asked of poppler-utils and zbar-tools.
namespace PdfProbe {
struct Info
{
    int pages = 0;
    qreal width = 0; // points
    qreal height = 0;
};
// Nothing read (pages 0) when pdfinfo cannot read the file.
Info info(const QString &pdf);
// The text in reading order (pdftotext), lines joined by "\n", blank lines left out.
QStringList textLines(const QString &pdf);
struct Word
{
    QString text;
    QRectF box; // points, y downwards
};
// Every word with its box (pdftotext -bbox), in reading order.
QList<Word> words(const QString &pdf);
// Renders the first page to a PNG at `dpi`; false when pdftoppm fails.
bool renderPng(const QString &pdf, const QString &png, int dpi = 300);
// The texts of every QR code zbarimg finds in the picture.
QStringList qrTexts(const QString &png);
struct Font
{
    QString name; // without the subset's tag ("Symbola", not "ABCDEF+Symbola")
    bool embedded = false;
};
// Every font the document uses (pdffonts).
QList<Font> fonts(const QString &pdf);
} // namespace PdfProbe
