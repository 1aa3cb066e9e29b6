/*
 * Holds a working copy of the print settings between the preferences store and the dialog bound to
 * its properties. Loading fills the copy, the setters and choosers alter it in memory, and saving
 * writes it back, so changes abandoned before a save never reach the store. One shared change
 * signal covers all the editable values. Switches are stored as the texts "true" and "false",
 * label fields as attribute keys. Store failures go to the zone handler instead of reaching the
 * caller.
 */
#include "printsettingscontroller.h"

#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "core/zone.h"
#include "labelfields.h"

using namespace Qt::StringLiterals;

namespace {

const QString TrueText = u"true"_s;
const QString FalseText = u"false"_s;

// The position in this list is the field index, so load() and save() must both go through it to
// keep a field on the same preference.
const QStringList &fieldPreferenceKeys()
{
    static const QStringList keys{PreferenceKeys::LabelField1, PreferenceKeys::LabelField2,
                                  PreferenceKeys::LabelField3};
    return keys;
}

} // namespace

// The key list gets its full length here because load(), choose() and save() index it without
// growing it.
PrintSettingsController::PrintSettingsController(QObject *parent)
    : QObject(parent), m_fieldKeys(FieldCount, LabelFields::EmptyKey)
{}

void PrintSettingsController::setPrintCheckin(bool on)
{
    // An unchanged value sends no signal, which keeps a two-way binding from triggering itself
    // again.
    if (m_printCheckin == on)
        return;
    m_printCheckin = on;
    Q_EMIT valuesChanged();
}

void PrintSettingsController::setArgoxLayout(bool on)
{
    if (m_argoxLayout == on)
        return;
    m_argoxLayout = on;
    Q_EMIT valuesChanged();
}

void PrintSettingsController::setCheckinSounds(bool on)
{
    if (m_checkinSounds == on)
        return;
    m_checkinSounds = on;
    Q_EMIT valuesChanged();
}

void PrintSettingsController::setCheckinOffline(bool on)
{
    if (m_checkinOffline == on)
        return;
    m_checkinOffline = on;
    Q_EMIT valuesChanged();
}

QStringList PrintSettingsController::fieldLabels() const
{
    QStringList labels;
    for (const QString &key : m_fieldKeys)
        labels.append(LabelFields::labelFor(key));
    return labels;
}

QStringList PrintSettingsController::choiceLabels()
{
    // The empty choice takes index 0, which shifts each attribute up by one; choose() undoes that
    // shift.
    QStringList labels{LabelFields::EmptyLabel};
    for (const LabelFields::Choice &choice : LabelFields::choices())
        labels.append(choice.label);
    return labels;
}

void PrintSettingsController::load()
{
    try {
        const PreferencesStore &store = PreferencesStore::instance();
        // Only the exact text "true" switches a setting on here.
        m_printCheckin = store.value(PreferenceKeys::PrintCheckin) == TrueText;
        m_argoxLayout = store.value(PreferenceKeys::PrinterModel) == TrueText;
        // The sounds came later: a store without the setting keeps them on.
        m_checkinSounds = store.value(PreferenceKeys::CheckinSounds) != FalseText;
        m_checkinOffline = store.value(PreferenceKeys::CheckinOffline) != FalseText;
        for (int field = 0; field < FieldCount; ++field)
            m_fieldKeys[field] =
                LabelFields::readBack(store.value(fieldPreferenceKeys().at(field), LabelFields::EmptyKey));
    } catch (...) {
        // The store could not be opened: the dialog shows the defaults, and the failure is reported.
        Zone::handle(std::current_exception());
    }
    // Sent after a failure too, so the dialog refreshes with whatever values the members then
    // hold.
    Q_EMIT valuesChanged();
}

void PrintSettingsController::choose(int field, int choice)
{
    // A choice equal to the number of attributes is valid because of the extra empty entry: with 5
    // attributes, 0 to 5 are accepted and 5 reads attribute 4.
    if (field < 0 || field >= FieldCount || choice < 0 || choice > LabelFields::choices().size())
        return;
    m_fieldKeys[field] = choice == 0 ? LabelFields::EmptyKey : LabelFields::choices().at(choice - 1).key;
    Q_EMIT valuesChanged();
}

bool PrintSettingsController::save()
{
    try {
        PreferencesStore &store = PreferencesStore::instance();
        store.setValue(PreferenceKeys::PrintCheckin, m_printCheckin ? TrueText : FalseText);
        store.setValue(PreferenceKeys::PrinterModel, m_argoxLayout ? TrueText : FalseText);
        store.setValue(PreferenceKeys::CheckinSounds, m_checkinSounds ? TrueText : FalseText);
        store.setValue(PreferenceKeys::CheckinOffline, m_checkinOffline ? TrueText : FalseText);
        for (int field = 0; field < FieldCount; ++field)
            store.setValue(fieldPreferenceKeys().at(field), m_fieldKeys.at(field));
        return true;
    } catch (...) {
        Zone::handle(std::current_exception());
        return false;
    }
}
