#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

class QQuickItem;

// Names a popup for a screen reader. Qt Quick 6.4 takes `Accessible` only on an item, and a Popup is
// none: the item a reader sees is the popup's own, which QML does not reach. Declared inside it:
//
//     Popup { id: dialog; PopupName { popup: dialog; name: "Configurações" } }
//
// `role` is an `Accessible` role (a dialog unless set; Accessible.PopupMenu for a menu), `description`
// what a reader says after the name (the question a dialog asks).
class PopupName : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject *popup READ popup WRITE setPopup NOTIFY popupChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(int role READ role WRITE setRole NOTIFY roleChanged)

public:
    explicit PopupName(QObject *parent = nullptr);

    QObject *popup() const { return m_popup; }
    void setPopup(QObject *popup);
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString description() const { return m_description; }
    void setDescription(const QString &description);
    int role() const { return m_role; }
    void setRole(int role);

Q_SIGNALS:
    void popupChanged();
    void nameChanged();
    void descriptionChanged();
    void roleChanged();

private Q_SLOTS:
    void reapply() { apply(); }

private:
    void apply();
    QQuickItem *popupItem() const;

    QPointer<QObject> m_popup;
    QString m_name;
    QString m_description;
    int m_role = -1;
};
