#include "DisplayGraphics.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace DisplayGraphics {

bool hasDriver()
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        return qgetenv("QT_QUICK_BACKEND") != "software";
    const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    const auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    const char *const names[] = {"DRI3", "DRI2", "NV-GLX"};
    xcb_query_extension_cookie_t cookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i)
        cookies[i] = xcb_query_extension(connection, uint16_t(std::strlen(names[i])), names[i]);
    bool driver = false;
    for (const xcb_query_extension_cookie_t &cookie : cookies) {
        xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr);
        driver = driver || (reply && reply->present);
        std::free(reply);
    }
    return driver;
}

} // namespace DisplayGraphics
