#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>

class QAction;
class QWidget;

// What a screen reader reads of a command in a menu bar or a menu: its
// caption without the spaces that widen it, and its description, which the
// toolkit's own menu items do not give (the command's "What's this" text, or
// its menu's).
class MenuCommandAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MenuCommandAccessible(QAction *action, QWidget *owner);

    // The interface of a command in a menu bar or menu that has a description; null for any other.
    static MenuCommandAccessible *of(QAction *action);

    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QPointer<QAction> m_action;
    QPointer<QWidget> m_owner; // the menu bar or menu that shows it
};
