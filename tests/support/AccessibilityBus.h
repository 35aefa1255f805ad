#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A desktop's accessibility bus of this process's own, as a screen reader
// finds it on a desktop session: a private session bus, the AT-SPI bus
// launcher on it (which starts the accessibility bus and its registry), and
// the flags an assistive technology sets there. A program started with
// environment() finds a screen reader running when `screenReader` is true,
// and no assistive technology at all otherwise. Everything started is ended
// again when this goes.
class AccessibilityBus final
{
public:
    explicit AccessibilityBus(bool screenReader = true);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus &) = delete;
    AccessibilityBus &operator=(const AccessibilityBus &) = delete;

    // Empty when the bus is up; otherwise why not (the daemons missing, one failed).
    QString error() const { return m_error; }
    bool isValid() const { return m_error.isEmpty(); }

    // `base` with this session bus in place of any other.
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;
    QString sessionAddress() const { return m_sessionAddress; }
    // The accessibility bus, where a screen reader reads the programs' trees.
    QString accessibilityAddress() const { return m_accessibilityAddress; }

private:
    bool start(bool screenReader);
    void stop();

    QTemporaryDir m_runtime; // the launcher's socket folder, not the user's
    QProcess m_sessionBus;
    QProcess m_launcher;
    QString m_sessionAddress;
    QString m_accessibilityAddress;
    QString m_error;
};
