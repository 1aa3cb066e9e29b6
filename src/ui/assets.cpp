#include "assets.h"

#include "core/diagnostics/devlog.h"
#include "core/platform/platformfacts.h"

#include <QDir>
#include <QFontDatabase>

using namespace Qt::StringLiterals;

namespace {
QString &overrideDir()
{
    static QString dir;
    return dir;
}
} // namespace

QString Assets::dir()
{
    // An empty override counts as none, so setting an empty string brings back the folder beside
    // the executable.
    if (!overrideDir().isEmpty())
        return overrideDir();
    return QDir(PlatformFacts::instance().executableDir()).filePath(u"assets"_s);
}

void Assets::setDirForTesting(const QString &dir)
{
    overrideDir() = dir;
}

Assets *Assets::create(QQmlEngine *, QJSEngine *)
{
    static Assets *assets = new Assets;
    QJSEngine::setObjectOwnership(assets, QJSEngine::CppOwnership);
    return assets;
}

QUrl Assets::url(const QString &relativePath)
{
    return QUrl::fromLocalFile(QDir(dir()).filePath(relativePath));
}

bool Assets::loadFonts()
{
    bool ok = true;
    // DejaVu Sans and Symbola stand behind Inter on the labels, for the letters and emoji of names
    // that Inter has no glyph for; a label printer has no fonts of its own to fall back on.
    const QStringList files = {
        u"Inter-Regular.otf"_s,       u"Inter-Medium.otf"_s, u"Inter-SemiBold.otf"_s,  u"Inter-Bold.otf"_s,
        u"fontawesome-webfont.ttf"_s, u"DejaVuSans.ttf"_s,   u"DejaVuSans-Bold.ttf"_s, u"Symbola.ttf"_s};
    for (const QString &file : files) {
        const QString path = QDir(dir()).filePath(u"fonts/"_s + file);
        if (QFontDatabase::addApplicationFont(path) < 0) {
            DevLog::write(u"Fonte não encontrada: "_s + path);
            ok = false;
        }
    }
    return ok;
}
