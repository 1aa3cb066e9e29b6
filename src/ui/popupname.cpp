#include "ui/popupname.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>

PopupName::PopupName(QObject *parent) : QObject(parent) {}

void PopupName::setPopup(QObject *popup)
{
    if (m_popup == popup)
        return;
    if (m_popup)
        disconnect(m_popup, nullptr, this, nullptr);
    m_popup = popup;
    // The popup's item is there once the popup has its content; a new content is named again.
    if (m_popup && m_popup->metaObject()->indexOfSignal("contentItemChanged()") >= 0)
        connect(m_popup, SIGNAL(contentItemChanged()), this, SLOT(reapply()));
    // Qt gives the popup's item its own role once a reader is there: ours is set again each opening.
    if (m_popup && m_popup->metaObject()->indexOfSignal("aboutToShow()") >= 0)
        connect(m_popup, SIGNAL(aboutToShow()), this, SLOT(reapply()));
    QMetaObject::invokeMethod(this, &PopupName::reapply, Qt::QueuedConnection);
    Q_EMIT popupChanged();
    apply();
}

void PopupName::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
    apply();
}

void PopupName::setDescription(const QString &description)
{
    if (m_description == description)
        return;
    m_description = description;
    Q_EMIT descriptionChanged();
    apply();
}

void PopupName::setRole(int role)
{
    if (m_role == role)
        return;
    m_role = role;
    Q_EMIT roleChanged();
    apply();
}

QQuickItem *PopupName::popupItem() const
{
    if (!m_popup)
        return nullptr;
    auto *content = m_popup->property("contentItem").value<QQuickItem *>();
    return content ? content->parentItem() : nullptr;
}

void PopupName::apply()
{
    QQuickItem *item = popupItem();
    QQmlContext *context = qmlContext(this);
    if (!item || !context)
        return;
    // The popup's item is a dialog whatever it is told: for another role it steps aside and its
    // content carries the role and the name.
    QQuickItem *named = item;
    if (m_role >= 0 && m_role != QAccessible::Dialog) {
        QQmlProperty(item, QStringLiteral("Accessible.ignored"), context).write(true);
        named = m_popup->property("contentItem").value<QQuickItem *>();
    }
    QQmlProperty(named, QStringLiteral("Accessible.name"), context).write(m_name);
    QQmlProperty(named, QStringLiteral("Accessible.description"), context).write(m_description);
    if (m_role >= 0)
        QQmlProperty(named, QStringLiteral("Accessible.role"), context).write(m_role);
}
