#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// One object of a program's accessibility tree: where a screen reader asks for it.
struct AccessibleNode
{
    QString service;
    QString path;

    bool isValid() const { return !service.isEmpty() && !path.isEmpty(); }
    bool operator==(const AccessibleNode &other) const { return service == other.service && path == other.path; }
    bool operator!=(const AccessibleNode &other) const { return !(*this == other); }
};

// The programs' accessibility trees as a screen reader reads them, over the
// AT-SPI accessibility bus at `address`: roles and names as AT-SPI gives them
// ("push button", "heading", "web document" ...), and the text of each object.
class AccessibleTree final
{
public:
    explicit AccessibleTree(const QString &address);
    ~AccessibleTree();
    AccessibleTree(const AccessibleTree &) = delete;
    AccessibleTree &operator=(const AccessibleTree &) = delete;

    bool isConnected() const { return m_bus.isConnected(); }

    // The running application of that name (for Qt programs, the application
    // name), of the process `pid` when one is given; an invalid node when none.
    AccessibleNode application(const QString &name, qint64 pid = 0) const;

    QString role(const AccessibleNode &node) const;
    QString name(const AccessibleNode &node) const;
    QString description(const AccessibleNode &node) const;
    // The object's text (the Text interface), empty when it has none.
    QString text(const AccessibleNode &node) const;
    // The names of its states ("focused", "showing", "checked" ...).
    QStringList states(const AccessibleNode &node) const;
    QVector<AccessibleNode> children(const AccessibleNode &node) const;

    // The first object at or below `from`, depth first, that `matches`; an invalid node when none does.
    AccessibleNode find(const AccessibleNode &from,
                        const std::function<bool(const AccessibleNode &)> &matches) const;
    // The first object below `from` with this role and name.
    AccessibleNode find(const AccessibleNode &from, const QString &role, const QString &name) const;
    // What a screen reader reads out below `from`, in reading order: each
    // object's name, or its text where it has no name, "role: name" for
    // headings, links, pictures and table cells; empty ones left out.
    QStringList readOut(const AccessibleNode &from) const;

private:
    QString m_connectionName;
    QDBusConnection m_bus;
};
