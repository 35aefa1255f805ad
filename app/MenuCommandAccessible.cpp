#include "MenuCommandAccessible.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

namespace {

QString withoutAmpersands(QString text)
{
    // "&&" stands for one ampersand; a single one marks the key letter.
    static const QChar marker(0xE000);
    text.replace(QStringLiteral("&&"), marker);
    text.remove(QLatin1Char('&'));
    text.replace(marker, QLatin1Char('&'));
    return text;
}

} // namespace

MenuCommandAccessible::MenuCommandAccessible(QAction *action, QWidget *owner)
    : m_action(action)
    , m_owner(owner)
{
}

MenuCommandAccessible *MenuCommandAccessible::of(QAction *action)
{
    QMenu *menu = action->menu<QMenu *>();
    if (action->whatsThis().isEmpty() && (!menu || menu->whatsThis().isEmpty()))
        return nullptr;
    for (QObject *container : action->associatedObjects()) {
        if (qobject_cast<QMenuBar *>(container) || qobject_cast<QMenu *>(container))
            return new MenuCommandAccessible(action, static_cast<QWidget *>(container));
    }
    return nullptr;
}

bool MenuCommandAccessible::isValid() const
{
    return m_action && m_owner;
}

QObject *MenuCommandAccessible::object() const
{
    return m_action;
}

QWindow *MenuCommandAccessible::window() const
{
    return m_owner ? m_owner->window()->windowHandle() : nullptr;
}

QAccessibleInterface *MenuCommandAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(m_owner);
}

QAccessibleInterface *MenuCommandAccessible::child(int index) const
{
    QMenu *menu = m_action->menu<QMenu *>();
    return index == 0 && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
}

int MenuCommandAccessible::childCount() const
{
    return m_action->menu<QMenu *>() ? 1 : 0;
}

int MenuCommandAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    QMenu *menu = m_action->menu<QMenu *>();
    return child && menu && child->object() == menu ? 0 : -1;
}

QAccessibleInterface *MenuCommandAccessible::childAt(int x, int y) const
{
    QAccessibleInterface *menu = child(0);
    return menu && menu->rect().contains(x, y) ? menu : nullptr;
}

QString MenuCommandAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return withoutAmpersands(m_action->text()).trimmed();
    case QAccessible::Description:
        if (!m_action->whatsThis().isEmpty())
            return m_action->whatsThis();
        if (QMenu *menu = m_action->menu<QMenu *>())
            return menu->whatsThis();
        return QString();
    case QAccessible::Accelerator:
        return m_action->shortcut().toString(QKeySequence::NativeText);
    default:
        return QString();
    }
}

void MenuCommandAccessible::setText(QAccessible::Text, const QString &)
{
}

QRect MenuCommandAccessible::rect() const
{
    QRect geometry;
    if (auto *bar = qobject_cast<QMenuBar *>(m_owner))
        geometry = bar->actionGeometry(m_action);
    else if (auto *menu = qobject_cast<QMenu *>(m_owner))
        geometry = menu->actionGeometry(m_action);
    return geometry.translated(m_owner->mapToGlobal(QPoint(0, 0)));
}

QAccessible::Role MenuCommandAccessible::role() const
{
    return m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State MenuCommandAccessible::state() const
{
    QAccessible::State state;
    if (!m_owner->isVisible() || !m_action->isVisible())
        state.invisible = true;
    const QAction *active = nullptr;
    if (auto *bar = qobject_cast<QMenuBar *>(m_owner))
        active = bar->activeAction();
    else if (auto *menu = qobject_cast<QMenu *>(m_owner))
        active = menu->activeAction();
    state.focusable = true;
    if (active == m_action)
        state.focused = true;
    if (m_owner->style()->styleHint(QStyle::SH_Menu_MouseTracking, nullptr, m_owner))
        state.hotTracked = true;
    if (m_action->isSeparator() || !m_action->isEnabled())
        state.disabled = true;
    state.checkable = m_action->isCheckable();
    state.checked = m_action->isChecked();
    if (m_action->menu<QMenu *>())
        state.hasPopup = true;
    return state;
}

void *MenuCommandAccessible::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
}

QStringList MenuCommandAccessible::actionNames() const
{
    if (m_action->isSeparator())
        return {};
    return {m_action->menu<QMenu *>() ? showMenuAction() : pressAction()};
}

void MenuCommandAccessible::doAction(const QString &actionName)
{
    if (!m_action->isEnabled())
        return;
    QMenu *menu = m_action->menu<QMenu *>();
    if (actionName == pressAction() && !menu) {
        m_action->trigger();
    } else if (actionName == showMenuAction() && menu) {
        if (menu->isVisible())
            menu->hide();
        else if (auto *bar = qobject_cast<QMenuBar *>(m_owner))
            bar->setActiveAction(m_action);
        else if (auto *owner = qobject_cast<QMenu *>(m_owner))
            owner->setActiveAction(m_action);
    }
}

QStringList MenuCommandAccessible::keyBindingsForAction(const QString &) const
{
    return {};
}
