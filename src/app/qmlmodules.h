#pragma once

// Pulls the program's static QML modules into an executable: the program itself, a test that loads
// screens, a benchmark. Include it in one source file of the executable, which links orvo_all.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(OrvoUiPlugin)
Q_IMPORT_QML_PLUGIN(OrvoParticipantsPlugin)
Q_IMPORT_QML_PLUGIN(OrvoPrintingPlugin)
Q_IMPORT_QML_PLUGIN(OrvoCheckinPlugin)
Q_IMPORT_QML_PLUGIN(OrvoAuthPlugin)
Q_IMPORT_QML_PLUGIN(OrvoEventsPlugin)
Q_IMPORT_QML_PLUGIN(OrvoPlugin)
