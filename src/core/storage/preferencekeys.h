#pragma once

#include <QString>

// The keys of the preferences store. Every value is text: "true"/"false" for switches, JSON for
// structured values.
namespace PreferenceKeys {

using namespace Qt::StringLiterals;

// The signed-in user, written together at every sign-in; an absent e-mail means signed out.
inline const QString IdUser = u"id_user"_s;
inline const QString Avatar = u"avatar"_s; // "" when the user has no avatar
inline const QString Email = u"email"_s;
inline const QString FirstName = u"first_name"_s;
inline const QString LastName = u"last_name"_s;

// Label printing: print after every check-in, the printer's layout ("true" = horizontal Argox), and
// the participant field printed on each of the three lines ("vazio" = the line's default).
inline const QString PrintCheckin = u"print_checkin"_s;
inline const QString PrinterModel = u"printer_model"_s;
inline const QString LabelField1 = u"etiqueta_campo1"_s;
inline const QString LabelField2 = u"etiqueta_campo2"_s;
inline const QString LabelField3 = u"etiqueta_campo3"_s;

// "Sons no check-in": a sound after every check-in; absent means on, "false" off.
inline const QString CheckinSounds = u"checkin_sounds"_s;

// "Check-in offline": check-ins that cannot reach the backend are decided from the kept lists and
// sent later; absent means on, "false" off.
inline const QString CheckinOffline = u"checkin_offline"_s;
// One check-in waiting for the backend per entry: this prefix followed by the participation's id
// (lower case), holding the check-in as JSON.
inline const QString OfflineCheckinPrefix = u"offline_checkin_"_s;
// The waiting check-ins the backend refused when they were sent, as a JSON array, until the operator
// clears them.
inline const QString OfflineRefused = u"offline_refused"_s;

// The last events answer of each time filter, for the home screen while the backend is out of reach:
// this prefix, the user's id, "_" and the filter ("PROXIMOS", "PASSADOS"), holding the events as JSON.
inline const QString EventsKeptPrefix = u"events_kept_"_s;
// The last event data answer (the `node`) of each opened event, as JSON: this prefix and the event's id.
inline const QString EventDataKeptPrefix = u"event_data_kept_"_s;

} // namespace PreferenceKeys
