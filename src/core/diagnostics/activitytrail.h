#pragma once

#include <QString>

// The operator's last recorded action, attached to every report.
namespace ActivityTrail {
QString current();
// Sets the trail, writes "[Trail] " + text to the developer log and a "TRAIL" local-log entry.
void noteAction(const QString &text);
} // namespace ActivityTrail
