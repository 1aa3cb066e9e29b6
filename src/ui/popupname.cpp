#include "ui/popupname.h"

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
    QQmlProperty(item, QStringLiteral("Accessible.name"), context).write(m_name);
    QQmlProperty(item, QStringLiteral("Accessible.description"), context).write(m_description);
    if (m_role >= 0)
        QQmlProperty(item, QStringLiteral("Accessible.role"), context).write(m_role);
}
