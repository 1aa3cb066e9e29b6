#pragma once

class QObject;

// How the program's buttons and busy marks meet the accessibility tree. Qt Quick 6.4 reports every
// button as enabled, a greyed one too, and has no way to say that a control is busy; a reader then
// offers a press that does nothing and keeps silent about work under way. This interface answers for
// every button (Button, AbstractButton, CheckBox, ItemDelegate, MenuItem and the types built on them)
// and for the items whose QML type declares `busy` (ActionButton, Spinner): as Qt Quick does for their
// role, name, description, checked, selected and focus states, children and press action, plus the
// disabled state of a disabled item and the busy state while `busy` is true. A Spinner is read as a
// progress bar named "Carregando".
namespace ButtonAccessibility {

// Installs the interface and the event that tells a reader the busy state changed. Called once at
// start, before the first window exists.
void install();

// Whether `object` is answered for here.
bool isCovered(const QObject *object);

} // namespace ButtonAccessibility
