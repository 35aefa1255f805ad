#include "AccessibilityFactory.h"

#include "MenuCommandAccessible.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QWidget>

namespace AccessibilityFactory {

namespace {

QAccessibleInterface *create(const QString &className, QObject *object)
{
    // Asked first with the object's own class name: each object is seen once.
    if (className != QString::fromLatin1(object->metaObject()->className()))
        return nullptr;
    if (auto *action = qobject_cast<QAction *>(object))
        return MenuCommandAccessible::of(action);
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->isWindow() && object->metaObject()->superClass() == &QWidget::staticMetaObject)
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

void install()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(create);
        installed = true;
    }
}

} // namespace AccessibilityFactory
