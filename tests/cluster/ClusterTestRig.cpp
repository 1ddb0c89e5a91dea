/*
 * Prepares a program folder and callsign for cluster tests, points single slots at a local server
 * and reads back the error log.
 */
#include "cluster/ClusterTestRig.h"

#include <QDir>

namespace tallyburn::test {

ClusterTestRig::ClusterTestRig()
{
    QDir().mkpath(folders.home());
    parameters.myCallsign = QStringLiteral("K1TBN");
}

void ClusterTestRig::configureSlot(int slot, quint16 port)
{
    ClusterRow& row = parameters.clusters[static_cast<std::size_t>(slot)];
    // Starts from a default row, so nothing from an earlier setup of the slot remains.
    row = ClusterRow();
    row.hostName = QStringLiteral("127.0.0.1");
    row.hostPort = port;
    row.enabled = true;
}

QByteArray ClusterTestRig::logText() const
{
    return readFile(folders.home() + QStringLiteral("/ErrorLog.txt"));
}

} // namespace tallyburn::test
