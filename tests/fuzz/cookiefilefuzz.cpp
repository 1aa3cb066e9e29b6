// The cookie folder's file, which anything on the machine may have changed: whatever it holds, a jar
// that reads it keeps only acceptable cookies within its bounds, and writing and reading them again
// gives the same cookies.

#include "core/backend/persistentcookiejar.h"

#include "cookiechecks.h"
#include "fuzzsupport.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = Fuzz::scratchFolder(u"cookiefile"_s);
    Fuzz::InspectedJar jar(folder);
    {
        QDir().mkpath(folder);
        QFile file(jar.filePath());
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    try {
        jar.load();
    } catch (const AppError &error) {
        FUZZ_CHECK_SAYING(false, error.message());
    }
    Fuzz::checkHeldCookies(jar);
    Fuzz::checkSurvivesRestart(jar);
    return 0;
}
