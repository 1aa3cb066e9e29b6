#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

// The values behind the print settings dialog: read from the preferences when the dialog opens,
// changed freely while it is open, and stored only by save().
class PrintSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool printCheckin READ printCheckin WRITE setPrintCheckin NOTIFY valuesChanged)
    Q_PROPERTY(bool argoxLayout READ argoxLayout WRITE setArgoxLayout NOTIFY valuesChanged)
    // "Sons no check-in": on unless stored as "false".
    Q_PROPERTY(bool checkinSounds READ checkinSounds WRITE setCheckinSounds NOTIFY valuesChanged)
    // "Check-in offline": on unless stored as "false".
    Q_PROPERTY(bool checkinOffline READ checkinOffline WRITE setCheckinOffline NOTIFY valuesChanged)
    Q_PROPERTY(QStringList fieldKeys READ fieldKeys NOTIFY valuesChanged)
    // What each of the three choosers shows.
    Q_PROPERTY(QStringList fieldLabels READ fieldLabels NOTIFY valuesChanged)
    // What every chooser offers: "Vazio", then the attributes in their fixed order.
    Q_PROPERTY(QStringList choiceLabels READ choiceLabels CONSTANT)

public:
    static constexpr int FieldCount = 3;

    explicit PrintSettingsController(QObject *parent = nullptr);

    bool printCheckin() const { return m_printCheckin; }
    void setPrintCheckin(bool on);
    bool argoxLayout() const { return m_argoxLayout; }
    void setArgoxLayout(bool on);
    bool checkinSounds() const { return m_checkinSounds; }
    void setCheckinSounds(bool on);
    bool checkinOffline() const { return m_checkinOffline; }
    void setCheckinOffline(bool on);
    QStringList fieldKeys() const { return m_fieldKeys; }
    QStringList fieldLabels() const;
    static QStringList choiceLabels();

    // Reads the seven settings as stored.
    Q_INVOKABLE void load();
    // `field` 0..2, `choice` an index into choiceLabels.
    Q_INVOKABLE void choose(int field, int choice);
    // Stores the seven settings one after the other. A write that fails stops the rest, goes to the
    // program's failure handling and gives false (the dialog stays open).
    Q_INVOKABLE bool save();

Q_SIGNALS:
    void valuesChanged();

private:
    bool m_printCheckin = false;
    bool m_argoxLayout = false;
    bool m_checkinSounds = true;
    bool m_checkinOffline = true;
    QStringList m_fieldKeys;
};
