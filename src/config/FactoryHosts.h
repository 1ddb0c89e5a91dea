#pragma once

namespace tallyburn::factory {

// The first-run connections: four public DX-cluster nodes reached by Telnet and a public IRC
// network for the spotting channel. Ports and the third node's initial command are fixed;
// the nodes themselves are ours to choose and easy to change here.
struct ClusterNode {
    const char* hostName;
    int port;
    const char* caption;
    const char* initialCommand;
};

inline constexpr ClusterNode kClusterNodes[4] = {
    {"dxc.nc7j.com", 23, "NC7J", ""},
    {"dxc.ve7cc.net", 23, "VE7CC", ""},
    {"dxc.ai9t.com", 23, "AI9T", "DXC"},
    {"dxc.w1nr.net", 41112, "W1NR", ""},
};

inline constexpr const char* kIrcHostName = "irc.libera.chat";
inline constexpr const char* kIrcChannel = "CQDX";
inline constexpr const char* kIrcCaption = "CQDX";

} // namespace tallyburn::factory
