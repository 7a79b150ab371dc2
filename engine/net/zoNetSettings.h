#pragma once
#include <cstdint>
#include <string>

namespace zo {

// Where the transports look and listen. The defaults are what the servers use; tests
// point them at loopback and ports of their own. Set before a transport starts.
struct NetSettings {
    // The session text that tells our servers from others: the client passes it to the
    // transports, the hosts carry it as their application data and check it in greetings.
    std::u16string nameText = u"VelkinSnk";
    std::string broadcastAddress = "255.255.255.255";
    uint16_t discoveryPort = 5876;       // where servers answer the discovery query
    uint16_t discoveryBindPort = 5877;   // our end of the discovery socket
    uint16_t httpPort = 80;              // the lobby server's server list
    int32_t discoveryReceiveTimeoutMs = 1000;
    int32_t discoveryIntervalMs = 1000;
    int32_t proxyAnswerTimeoutMs = 10000;   // a proxy that never answers the CONNECT
};

NetSettings& GetNetSettings();

// The program's name as the greetings carry it; the engine's name while no program has
// given its own.
std::u16string GetProgramName();
void SetProgramName(const std::u16string& name);   // empty: back to the engine's name

} // namespace zo
