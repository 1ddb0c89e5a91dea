#pragma once

#include "cluster/ClusterServices.h"

#include <QObject>

#include <array>
#include <memory>

namespace tallyburn {

class ClusterConnection;

// The four cluster slots. The connections exist for the subsystem's whole life, so that the
// parser and the windows can be wired to them before start-up; start() opens the slots that
// are enabled, as the settings have just been loaded into the parameter set.
class ClusterSubsystem : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 4;

    explicit ClusterSubsystem(const ClusterServices& services, QObject* parent = nullptr);
    ~ClusterSubsystem() override;

    // After the cluster settings are loaded: enabled slots open, the others close.
    void start();
    // At shutdown: every socket closed, every supervisor stopped.
    void shutdown();

    // slot 0-3; any other number is a programming error and gets slot 0.
    ClusterConnection& connection(int slot);
    // The slot a connection serves. One that is none of the four is logged and taken as 0.
    int getCluster(const ClusterConnection* connection) const;

    // Connects the slot as if Connect had been clicked, when the slot is enabled, marked for
    // automatic connection and its Connect button is showing.
    void autoConnectCluster(int slot);
    // The first tick of the main clock: every slot in turn.
    void autoConnectAll();
    // Every tick of the main clock.
    void updateCaptions();

    // The configuration's enabled box. Enabling opens the slot and connects it if it is
    // marked for automatic connection; disabling closes its socket and ends its supervision.
    void setSlotEnabled(int slot, bool enabled);

    // The slot that carries the operator's own spots.
    int outgoingSpotsCluster() const;
    void setOutgoingSpotsCluster(int slot);
    ClusterConnection& outgoingSpotsConnection() { return connection(outgoingSpotsCluster()); }
    // "DX <kHz> <callsign text>" through the outgoing-spots slot.
    void sendOutgoingSpot(double frequencyKHz, const QString& callsignText);

    // Tests shorten the supervisors' minute.
    void setLinkInterval(int ms);

private:
    static bool isSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

    ClusterServices m_services;
    std::array<std::unique_ptr<ClusterConnection>, kSlotCount> m_connections;
};

} // namespace tallyburn
