#pragma once

// Pulls the static QML module "Orvo" into a test executable that loads screens.
#include <QtQml/qqmlextensionplugin.h>
Q_IMPORT_QML_PLUGIN(OrvoPlugin)
