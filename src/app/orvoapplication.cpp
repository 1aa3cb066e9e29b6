/*
 * Gives Qt the program's names and version, and puts a catch-all around event delivery.
 */
#include "orvoapplication.h"

#include "core/zone.h"

using namespace Qt::StringLiterals;

OrvoApplication::OrvoApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(u"Orvo Desktop Check-in"_s);
    setOrganizationName(u"Orvo"_s);
    setApplicationVersion(QStringLiteral(ORVO_VERSION));
}

bool OrvoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Zone::handle(std::current_exception());
        // The event counts as unhandled and the loop goes on with the next one.
        return false;
    }
}
