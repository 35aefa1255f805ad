/*
 * Reads AT-SPI accessibility trees over its own D-Bus connection to the given bus address, so
 * tests can check what a screen reader would get. Every query is a blocking call with a 5 s
 * timeout, sent to the node's service and path. An invalid node or a failed call yields an empty
 * result rather than an error. children() decodes (so) object references whose marshalling the
 * constructor registers, application() starts from the registry root, and find() and readOut()
 * walk children() recursively.
 */
#include "AccessibleTree.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QUuid>

#include <iterator>

namespace {

const QString AccessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString TextInterface = QStringLiteral("org.a11y.atspi.Text");
const QString RegistryService = QStringLiteral("org.a11y.atspi.Registry");
const QString RootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString NullPath = QStringLiteral("/org/a11y/atspi/null");

// AT-SPI's reference to an object: (so), the owner's bus name and the object's path.
struct Reference
{
    QString service;
    QDBusObjectPath path;
};

// Writes a Reference as a D-Bus structure of a string followed by an object path, the (so) layout;
// this operator and the one below must keep the same field order.
QDBusArgument &operator<<(QDBusArgument &argument, const Reference &reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, Reference &reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

// AT-SPI's states, numbered as in its state enumeration.
const char *const StateNames[] = {
    "invalid", "active", "armed", "busy", "checked", "collapsed", "defunct", "editable", "enabled", "expandable",
    "expanded", "focusable", "focused", "has-tooltip", "horizontal", "iconified", "modal", "multi-line",
    "multiselectable", "opaque", "pressed", "resizable", "selectable", "selected", "sensitive", "showing",
    "single-line", "stale", "transient", "vertical", "visible", "manages-descendants", "indeterminate", "required",
    "truncated", "animated", "invalid-entry", "supports-autocompletion", "selectable-text", "is-default", "visited",
    "checkable", "has-popup", "read-only"};

// The roles whose name a screen reader says with the role.
const QStringList SpokenRoles = {QStringLiteral("heading"), QStringLiteral("link"), QStringLiteral("image"),
                                 QStringLiteral("graphic"), QStringLiteral("table cell"), QStringLiteral("cell"),
                                 QStringLiteral("column header"), QStringLiteral("push button")};

// Fetches an Accessible property through org.freedesktop.DBus.Properties.Get with a 5 s blocking
// call and converts the variant to a string. An invalid node or a failed call gives an empty
// string, which looks the same as an empty name.
QString stringProperty(const QDBusConnection &bus, const AccessibleNode &node, const QString &property)
{
    if (!node.isValid())
        return QString();
    QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << AccessibleInterface << property;
    const QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, 5000);
    return reply.isValid() ? reply.value().variant().toString() : QString();
}

} // namespace

// Declared at global scope, as the macro requires, so QVariant and QDBusArgument can carry a
// Reference.
Q_DECLARE_METATYPE(Reference)

AccessibleTree::AccessibleTree(const QString &address)
    : m_connectionName(QStringLiteral("accessible-tree-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_bus(QDBusConnection::connectToBus(address, m_connectionName))
{
    // Both the struct and the list must be registered before children() extracts a
    // QList<Reference> from a reply.
    qDBusRegisterMetaType<Reference>();
    qDBusRegisterMetaType<QList<Reference>>();
}

AccessibleTree::~AccessibleTree()
{
    // Drops the named connection the constructor opened; the UUID in the name keeps two trees from
    // sharing one connection.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

AccessibleNode AccessibleTree::application(const QString &name, qint64 pid) const
{
    // The registry root's children are the registered applications. Names must match exactly, and
    // with pid 0 the first match wins.
    for (const AccessibleNode &app : children({RegistryService, RootPath})) {
        if (this->name(app) != name)
            continue;
        if (pid == 0)
            return app;
        // Asks the bus daemon which process owns the application's connection; a failed call or a
        // different PID moves on to the next candidate.
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("/org/freedesktop/DBus"),
                                                           QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("GetConnectionUnixProcessID"));
        call << app.service;
        const QDBusReply<uint> owner = m_bus.call(call, QDBus::Block, 5000);
        if (owner.isValid() && qint64(owner.value()) == pid)
            return app;
    }
    return {};
}

QString AccessibleTree::role(const AccessibleNode &node) const
{
    if (!node.isValid())
        return QString();
    const QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path, AccessibleInterface,
                                                             QStringLiteral("GetRoleName"));
    const QDBusReply<QString> reply = m_bus.call(call, QDBus::Block, 5000);
    return reply.isValid() ? reply.value() : QString();
}

QString AccessibleTree::name(const AccessibleNode &node) const
{
    return stringProperty(m_bus, node, QStringLiteral("Name"));
}

QString AccessibleTree::description(const AccessibleNode &node) const
{
    return stringProperty(m_bus, node, QStringLiteral("Description"));
}

QString AccessibleTree::text(const AccessibleNode &node) const
{
    if (!node.isValid())
        return QString();
    QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path, TextInterface,
                                                       QStringLiteral("GetText"));
    // Offsets 0 to -1 request the whole text, from start to end.
    call << 0 << -1;
    const QDBusReply<QString> reply = m_bus.call(call, QDBus::Block, 5000);
    return reply.isValid() ? reply.value() : QString();
}

QStringList AccessibleTree::states(const AccessibleNode &node) const
{
    if (!node.isValid())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path, AccessibleInterface,
                                                       QStringLiteral("GetState"));
    const QDBusReply<QList<uint>> reply = m_bus.call(call, QDBus::Block, 5000);
    QStringList names;
    if (!reply.isValid())
        return names;
    // The state set arrives as 32-bit words, and bit b of word w is state w*32+b. So bit 12 of
    // word 0 is "focused", and bit 1 of word 1 is state 33, "required". Bits at 44 or above have
    // no name in the table and are skipped.
    const QList<uint> words = reply.value();
    for (int word = 0; word < words.size(); ++word) {
        for (int bit = 0; bit < 32; ++bit) {
            const int state = word * 32 + bit;
            if ((words.at(word) & (1u << bit)) && state < int(std::size(StateNames)))
                names << QString::fromLatin1(StateNames[state]);
        }
    }
    return names;
}

QVector<AccessibleNode> AccessibleTree::children(const AccessibleNode &node) const
{
    if (!node.isValid())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path, AccessibleInterface,
                                                       QStringLiteral("GetChildren"));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, 5000);
    QVector<AccessibleNode> nodes;
    // An error reply, or one without arguments, yields no children.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return nodes;
    QList<Reference> references;
    // The first argument is the a(so) array, streamed through the registered Reference operator.
    reply.arguments().constFirst().value<QDBusArgument>() >> references;
    for (const Reference &reference : std::as_const(references)) {
        // References to the null path stand for absent objects and are dropped.
        if (reference.path.path() != NullPath)
            nodes.append({reference.service, reference.path.path()});
    }
    return nodes;
}

// Pre-order depth-first search: `from` itself is tested before its children, and each child's
// whole subtree is searched before the next sibling. Every visited node costs D-Bus calls, and the
// recursion goes as deep as the tree.
AccessibleNode AccessibleTree::find(const AccessibleNode &from,
                                    const std::function<bool(const AccessibleNode &)> &matches) const
{
    if (!from.isValid())
        return {};
    if (matches(from))
        return from;
    for (const AccessibleNode &child : children(from)) {
        const AccessibleNode found = find(child, matches);
        if (found.isValid())
            return found;
    }
    return {};
}

AccessibleNode AccessibleTree::find(const AccessibleNode &from, const QString &role, const QString &name) const
{
    // Because && short-circuits, a node's Name is fetched only when its role already matches;
    // `from` itself can be the result.
    return find(from, [&](const AccessibleNode &node) { return this->role(node) == role && this->name(node) == name; });
}

QStringList AccessibleTree::readOut(const AccessibleNode &from) const
{
    QStringList read;
    // Held in a std::function so the lambda can call itself for each child.
    const std::function<void(const AccessibleNode &)> walk = [&](const AccessibleNode &node) {
        const QString role = this->role(node);
        QString said = name(node);
        // Falls back to the Text interface only when the name is empty; simplified() then trims
        // the ends and collapses runs of whitespace.
        if (said.isEmpty())
            said = text(node);
        said = said.simplified();
        const QVector<AccessibleNode> below = children(node);
        // A heading or a link names itself by its text, which its child also says.
        const bool spokenWithRole = SpokenRoles.contains(role);
        // A leaf is read whenever it has something to say, but an inner node only when its role is
        // spoken, since otherwise its children carry the words. A "panel" named "Tools" that has
        // children adds nothing itself.
        if (!said.isEmpty() && (below.isEmpty() || spokenWithRole))
            read << (spokenWithRole ? role + QStringLiteral(": ") + said : said);
        // Stopping here reduces a link named "Home" with a text child "Home" to the single entry
        // "link: Home". A spoken role with nothing to say still lets its children be read.
        if (spokenWithRole && !said.isEmpty())
            return;
        for (const AccessibleNode &child : below)
            walk(child);
    };
    walk(from);
    return read;
}
