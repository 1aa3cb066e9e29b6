#include "app/orvoapplication.h"
#include "app/qmlmodules.h"
#include "app/singleinstance.h"
#include "app/startup.h"
#include "core/platform/memorytuning.h"
#include "core/storage/preferencesstore.h"

#include <QFileInfo>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    MemoryTuning::apply();
    OrvoApplication app(argc, argv);
    // A second start on the same account brings the open window forward instead.
    SingleInstance instance(QFileInfo(PreferencesStore::defaultFilePath()).absolutePath());
    if (!instance.claim())
        return 0;
    Startup::chooseRenderer();
    const auto engine = Startup::run();
    if (!engine) // the reason is in the logs and, when the environment was read, on its way to the chat
        return Startup::exitAfterFailedStart();
    QObject::connect(&instance, &SingleInstance::forwardRequested, engine.get(),
                     [&engine] { Startup::bringForward(*engine); });
    return app.exec();
}
