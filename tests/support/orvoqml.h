#pragma once

// Pulls the program's static QML modules into a test executable that loads screens.
#include "app/qmlmodules.h"
