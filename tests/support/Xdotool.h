#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs xdotool against the test display and returns what it printed.
inline QString xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}
