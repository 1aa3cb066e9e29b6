#include "app/orvoapplication.h"
#include "app/qmlmodules.h"
#include "app/startup.h"
#include "core/platform/memorytuning.h"

#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    MemoryTuning::apply();
    OrvoApplication app(argc, argv);
    const auto engine = Startup::run();
    if (!engine) // the reason is in the logs and, when the environment was read, on its way to the chat
        return Startup::exitAfterFailedStart();
    return app.exec();
}
