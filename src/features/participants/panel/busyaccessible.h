#pragma once

class QObject;

// How a button that can be busy meets the accessibility tree: as a push button with its name, its
// press and focus actions, and the busy state while its work runs, so a screen reader can say so.
// Qt Quick has no way to set the busy state from QML; a button whose type declares an
// `accessibleBusy` property gets this interface instead of Qt Quick's, from the moment it is built,
// and each change of the property is sent as a state change.
namespace BusyButtonAccessibility {

// Installs the interface. Called once at start, before the first window exists.
void install();

// Whether `object` is a button that tells its busy state.
bool isBusyButton(const QObject *object);

} // namespace BusyButtonAccessibility
