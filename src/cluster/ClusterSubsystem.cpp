/*
 * Owns one connection for each cluster slot and turns slot numbers and settings into calls on it.
 * The settings are read from the shared parameter set at each call and not cached here, so start()
 * has to follow their loading. Start-up, the enabled box and automatic connection all end in the
 * connection's own open(), close() and connectClicked(), which keep the link's state.
 */
#include "cluster/ClusterSubsystem.h"

#include "cluster/ClusterConnection.h"
#include "cluster/ClusterTexts.h"
#include "common/ErrorLog.h"
#include "config/ParameterSet.h"

namespace tallyburn {

ClusterSubsystem::ClusterSubsystem(const ClusterServices& services, QObject* parent)
    : QObject(parent), m_services(services)
{
    for (int slot = 0; slot < kSlotCount; ++slot)
        m_connections[static_cast<std::size_t>(slot)] = std::make_unique<ClusterConnection>(slot, m_services);
}

ClusterSubsystem::~ClusterSubsystem() = default;

void ClusterSubsystem::start()
{
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (m_services.parameters.clusters[static_cast<std::size_t>(slot)].enabled)
            connection(slot).open();
        else
            connection(slot).close();
    }
}

void ClusterSubsystem::shutdown()
{
    for (auto& connection : m_connections)
        connection->close();
}

ClusterConnection& ClusterSubsystem::connection(int slot)
{
    return *m_connections[static_cast<std::size_t>(isSlot(slot) ? slot : 0)];
}

int ClusterSubsystem::getCluster(const ClusterConnection* connection) const
{
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // Only addresses are compared, so a null or foreign pointer is not dereferenced; it falls
        // through to the log entry and 0.
        if (m_connections[static_cast<std::size_t>(slot)].get() == connection)
            return slot;
    }
    m_services.errorLog.logEvent(QStringLiteral("can't find cluster# in Config.GetCluster"));
    return 0;
}

void ClusterSubsystem::autoConnectCluster(int slot)
{
    if (!isSlot(slot))
        return;
    const ClusterRow& row = m_services.parameters.clusters[static_cast<std::size_t>(slot)];
    ClusterConnection& link = connection(slot);
    // connectClicked() begins by aborting the socket, so calling it while Disconnect shows would
    // cut a working link. It also hides Connect, which makes a repeated pass skip the slot.
    if (row.enabled && row.autoConnect && link.isConnectShowing())
        link.connectClicked();
}

void ClusterSubsystem::autoConnectAll()
{
    for (int slot = 0; slot < kSlotCount; ++slot)
        autoConnectCluster(slot);
}

void ClusterSubsystem::updateCaptions()
{
    for (auto& connection : m_connections)
        connection->updateCaption();
}

void ClusterSubsystem::setSlotEnabled(int slot, bool enabled)
{
    if (!isSlot(slot))
        return;
    // Written first because autoConnectCluster() reads the flag back from this row: set any later,
    // the slot would open but not connect.
    m_services.parameters.clusters[static_cast<std::size_t>(slot)].enabled = enabled;
    ClusterConnection& link = connection(slot);
    if (enabled) {
        link.open();
        autoConnectCluster(slot);
    } else {
        link.close();
    }
}

int ClusterSubsystem::outgoingSpotsCluster() const
{
    const int slot = m_services.parameters.outgoingSpots;
    return isSlot(slot) ? slot : 0;
}

void ClusterSubsystem::setOutgoingSpotsCluster(int slot)
{
    if (isSlot(slot))
        m_services.parameters.outgoingSpots = slot;
}

void ClusterSubsystem::sendOutgoingSpot(double frequencyKHz, const QString& callsignText)
{
    // transmit() drops the command unless the socket is connected and the slot enabled; the spot
    // is not queued for later.
    outgoingSpotsConnection().transmit(clustertext::outgoingSpotCommand(frequencyKHz, callsignText));
}

void ClusterSubsystem::setLinkInterval(int ms)
{
    for (auto& connection : m_connections)
        connection->setLinkInterval(ms);
}

} // namespace tallyburn
