/*
 * Holds one process-wide string that each new action overwrites; current() returns a copy, so a
 * report keeps the text it took.
 */
#include "activitytrail.h"

#include "devlog.h"
#include "locallog.h"

using namespace Qt::StringLiterals;

namespace {
QString &trail()
{
    static QString text = u"Nenhuma ação registrada"_s;
    return text;
}
} // namespace

QString ActivityTrail::current()
{
    return trail();
}

void ActivityTrail::noteAction(const QString &text)
{
    trail() = text;
    DevLog::write(u"[Trail] "_s + text);
    LocalLog::write(text, u"TRAIL"_s);
}
