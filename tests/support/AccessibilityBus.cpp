/*
 * Runs a private accessibility stack for tests. start() launches a session dbus-daemon and reads
 * its address, then starts the AT-SPI bus launcher against it. It waits for the launcher's name,
 * sets the status flags and fetches the accessibility bus address. Each failing step records a
 * message in m_error and returns false, and the constructor then calls stop(), so isValid()
 * reflects how start() went. The session address feeds environment(), which both the launcher and
 * programs under test receive.
 */
#include "AccessibilityBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace {

const QString BusService = QStringLiteral("org.a11y.Bus");
const QString BusPath = QStringLiteral("/org/a11y/bus");
const QString ConnectionName = QStringLiteral("korvelta-accessibility-bus");

// Returns the first executable among these fixed launcher locations, or an empty string when none
// is, which start() reports as not installed.
QString launcherProgram()
{
    for (const char *path : {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher",
                             "/usr/lib/at-spi2/at-spi-bus-launcher"}) {
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return QString::fromLatin1(path);
    }
    return QString();
}

// SIGTERM, then SIGKILL when it does not go.
void end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // Each wait allows 5000 ms, so a process that ignores SIGTERM can hold this up for about 10 s.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

AccessibilityBus::AccessibilityBus(bool screenReader)
{
    // Every failure path in start() leaves m_error set, and stop() then ends whatever had already
    // been started.
    if (!start(screenReader))
        stop();
}

AccessibilityBus::~AccessibilityBus()
{
    stop();
}

bool AccessibilityBus::start(bool screenReader)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString launcher = launcherProgram();
    if (daemon.isEmpty() || launcher.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon or at-spi-bus-launcher is not installed (packages dbus, at-spi2-core)");
        return false;
    }
    if (!m_runtime.isValid()) {
        m_error = QStringLiteral("no temporary folder for the accessibility bus");
        return false;
    }
    // --print-address=1 makes the daemon write its address to its standard output, read below;
    // --nofork keeps it a child of this QProcess so end() can stop it.
    m_sessionBus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
    if (!m_sessionBus.waitForStarted(5000)) {
        m_error = QStringLiteral("dbus-daemon does not start: ") + m_sessionBus.errorString();
        return false;
    }
    // One 10 s deadline covers both the wait for the address and the later wait for the launcher's
    // name, so a slow address leaves less time for the launcher.
    const QDeadlineTimer deadline(10000);
    while (!m_sessionBus.canReadLine() && !deadline.hasExpired())
        m_sessionBus.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    m_sessionAddress = QString::fromUtf8(m_sessionBus.readLine()).trimmed();
    if (m_sessionAddress.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon gave no address");
        return false;
    }

    // The launcher keeps its settings in memory and its socket in a folder
    // of this run, so that runs side by side do not meet.
    QProcessEnvironment environment = this->environment();
    // environment() already points the launcher at the private session bus and drops any
    // AT_SPI_BUS_ADDRESS inherited from outside.
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    m_launcher.setProcessEnvironment(environment);
    m_launcher.setStandardOutputFile(QProcess::nullDevice());
    m_launcher.setStandardErrorFile(QProcess::nullDevice());
    m_launcher.start(launcher, {QStringLiteral("--launch-immediately")});
    if (!m_launcher.waitForStarted(5000)) {
        m_error = QStringLiteral("at-spi-bus-launcher does not start: ") + m_launcher.errorString();
        return false;
    }

    // A named connection lets each exit below tear it down by name; the failure path and the
    // success path both disconnect it.
    QDBusConnection session = QDBusConnection::connectToBus(m_sessionAddress, ConnectionName);
    // Polls every 50 ms until the launcher owns org.a11y.Bus, the connection drops, or the shared
    // deadline runs out.
    while (session.isConnected() && !session.interface()->isServiceRegistered(BusService) && !deadline.hasExpired())
        QThread::msleep(50);
    if (!session.isConnected() || !session.interface()->isServiceRegistered(BusService)) {
        m_error = QStringLiteral("at-spi-bus-launcher did not take its name on the session bus");
        QDBusConnection::disconnectFromBus(ConnectionName);
        return false;
    }
    // A screen reader sets the first flag; the second is the desktop's
    // "accessibility on" setting, which toolkits also follow.
    QDBusInterface status(BusService, BusPath, QStringLiteral("org.freedesktop.DBus.Properties"), session);
    // Both properties get the same value, so false switches assistive technology off entirely; the
    // replies to Set are not checked.
    for (const char *flag : {"ScreenReaderEnabled", "IsEnabled"}) {
        status.call(QStringLiteral("Set"), QStringLiteral("org.a11y.Status"), QString::fromLatin1(flag),
                    QVariant::fromValue(QDBusVariant(screenReader)));
    }
    const QDBusReply<QString> address =
        QDBusInterface(BusService, BusPath, BusService, session).call(QStringLiteral("GetAddress"));
    // A failed GetAddress call leaves the address empty, which is reported below as an error.
    m_accessibilityAddress = address.isValid() ? address.value() : QString();
    QDBusConnection::disconnectFromBus(ConnectionName);
    if (m_accessibilityAddress.isEmpty()) {
        m_error = QStringLiteral("the accessibility bus gave no address");
        return false;
    }
    return true;
}

void AccessibilityBus::stop()
{
    // The launcher ends the accessibility bus it started, and its registry goes with that bus.
    end(m_launcher);
    // end() returns at once for a process that never started, so stop() also works after an early
    // failure in start().
    end(m_sessionBus);
}

QProcessEnvironment AccessibilityBus::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
    // Set, it would lead a program past the session bus to another accessibility bus.
    base.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    return base;
}
