/*
 * Maps a switch to the text "true" or "false" in the preferences store.
 */
#include "offlineswitch.h"

#include "preferencekeys.h"
#include "preferencesstore.h"

using namespace Qt::StringLiterals;

bool OfflineSwitch::on()
{
    try {
        // With no key stored, nullopt != "false" is true.
        return PreferencesStore::instance().value(PreferenceKeys::CheckinOffline) != u"false"_s;
    } catch (...) {
        return true;
    }
}

void OfflineSwitch::set(bool on)
{
    PreferencesStore::instance().setValue(PreferenceKeys::CheckinOffline, on ? u"true"_s : u"false"_s);
}
