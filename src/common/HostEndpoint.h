#pragma once

#include <QString>

#include <optional>

namespace tallyburn {

// A server's host and port as one host setting names them: "host", or "host:port" and
// "[v6 address]:port" for a server on another port than the default. Shared by the IRC
// server's and rigctld's host boxes, so both read a typed address alike.
struct HostEndpoint {
    QString host;
    quint16 port = 0;
};
// Empty when the port part is no port number (1 to 65535).
std::optional<HostEndpoint> hostEndpointOf(const QString& hostSetting, quint16 defaultPort);

} // namespace tallyburn
