/*
 * Serves a map of item values as one D-Bus object. setItem fills the map and emits ItemChanged,
 * Request reads it, and Execute passes a command to the installed handler. Items can be set
 * whether or not the object is currently registered.
 */
#include "links/LinkTopic.h"

#include <QDBusError>

namespace tallyburn {

namespace {

// Different texts can give the same element: "A-B" and "A B" both become "A_B". "4m" becomes
// "_4m".
QString busElement(const QString& text)
{
    QString element;
    element.reserve(text.size());
    for (const QChar c : text) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        element += plain ? c : u'_';
    }
    // An element may not start with a digit or be empty.
    if (element.isEmpty() || element.front().isDigit())
        element.prepend(u'_');
    return element;
}

} // namespace

QString LinkTopic::busName(const QString& application)
{
    return QStringLiteral("org.corvalet.") + busElement(application);
}

QString LinkTopic::objectPath(const QString& topic)
{
    return QStringLiteral("/") + busElement(topic);
}

LinkTopic::LinkTopic(QDBusConnection bus, QString topic, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_topic(std::move(topic))
{
}

LinkTopic::~LinkTopic()
{
    withdraw();
}

bool LinkTopic::offer()
{
    if (m_offered)
        return true;
    // A failed attempt leaves m_offered false, so a later call tries again.
    m_offered =
        m_bus.isConnected()
        && m_bus.registerObject(objectPath(m_topic), this,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportScriptableSignals);
    return m_offered;
}

void LinkTopic::withdraw()
{
    if (!m_offered)
        return;
    m_bus.unregisterObject(objectPath(m_topic));
    m_offered = false;
}

void LinkTopic::setItem(const QString& item, const QString& value)
{
    const auto found = m_items.constFind(item);
    // A new item is announced even when its value is empty.
    if (found != m_items.cend() && *found == value)
        return;
    m_items.insert(item, value);
    Q_EMIT ItemChanged(item, value);
}

QString LinkTopic::Request(const QString& item)
{
    // Emitted before the lookup, so a directly connected slot can still call setItem and have that
    // value returned.
    Q_EMIT itemRequested(item);
    const auto found = m_items.constFind(item);
    if (found == m_items.cend()) {
        // An error reply needs a D-Bus caller; a local call just gets a null string.
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs,
                           QStringLiteral("no item %1 on topic %2").arg(item, m_topic));
        return {};
    }
    return *found;
}

bool LinkTopic::Execute(const QString& command)
{
    // Without a handler every command is refused.
    return m_handler && m_handler(command);
}

} // namespace tallyburn
