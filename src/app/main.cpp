#include "app/orvoapplication.h"
#include "app/startup.h"

#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(OrvoPlugin)

int main(int argc, char *argv[])
{
    OrvoApplication app(argc, argv);
    const auto engine = Startup::run();
    if (!engine)
        return 1; // the reason is in the developer log and, when switched on, the local log
    return app.exec();
}
