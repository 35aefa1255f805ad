#pragma once

#include <QProcess>
#include <QStringList>
#include <QtGlobal>

// Stops and starts the test server with the command the test command exports;
// a server this guard stopped is started again on every way out of the test.
class ServerControl final
{
public:
    ServerControl() = default;
    ~ServerControl()
    {
        if (m_stopped)
            run({QStringLiteral("start")});
    }
    ServerControl(const ServerControl &) = delete;
    ServerControl &operator=(const ServerControl &) = delete;

    static bool available() { return !qEnvironmentVariableIsEmpty("KORVELTA_TEST_PG_CTL"); }

    bool restart() { return run({QStringLiteral("restart"), QStringLiteral("-m"), QStringLiteral("fast")}); }
    bool stop()
    {
        m_stopped = run({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("fast")});
        return m_stopped;
    }
    bool start()
    {
        if (run({QStringLiteral("start")}))
            m_stopped = false;
        return !m_stopped;
    }

private:
    static bool run(const QStringList &arguments)
    {
        QStringList command = QProcess::splitCommand(qEnvironmentVariable("KORVELTA_TEST_PG_CTL"));
        const QString program = command.takeFirst();
        QProcess process;
        process.start(program, command + arguments);
        const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
        if (!ok)
            qWarning("pg_ctl %s: %s", qPrintable(arguments.join(' ')), process.readAllStandardError().constData());
        return ok;
    }

    bool m_stopped = false;
};
