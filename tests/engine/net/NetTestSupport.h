#pragma once
#include "engine/net/zoClient.h"
#include "engine/net/zoNetClient.h"
#include "engine/net/zoNetLock.h"
#include "engine/net/zoNetSettings.h"
#include "tests/support/ScriptedGameServer.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

// The text our hosts carry as their application data; the same setting on both sides.
inline const std::u16string kName = zo::GetNetSettings().nameText;

// Keeps the network settings a test changes and puts them back.
class SettingsScope {
public:
    SettingsScope() : saved_(zo::GetNetSettings()) {}
    ~SettingsScope() { zo::GetNetSettings() = saved_; }

private:
    zo::NetSettings saved_;
};

// Discovery pointed at a scripted server's UDP port on loopback, with short waits.
inline void PointDiscoveryAt(const test::ScriptedGameServer& server)
{
    zo::NetSettings& settings = zo::GetNetSettings();
    settings.broadcastAddress = "127.0.0.1";
    settings.discoveryPort = server.UdpPort();
    settings.discoveryBindPort = 0;
    settings.discoveryIntervalMs = 10;
    settings.discoveryReceiveTimeoutMs = 200;
}

// Runs the transport's update as the network front does until the condition holds;
// false when it does not within the bound.
inline bool PumpUntil(zo::Client& client, const std::function<bool()>& done, int milliseconds = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        {
            x::CriticalSectionLock lock(zo::NetLock);
            client.Update();
        }
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
}

// Runs the front's own update (which takes the lock) until the condition holds.
inline bool UpdateFrontUntil(ne::Client& front, const std::function<bool()>& done, int milliseconds = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end && !done()) {
        front.Update();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
}

// Refreshes the front's server list until it has an entry.
inline bool WaitForList(ne::Client& front, std::vector<x::H<ne::ServerInfo>>& list)
{
    return UpdateFrontUntil(front, [&] {
        front.RefreshServerList(list);
        return !list.empty();
    });
}

inline std::vector<uint32_t> QueuedTypes(const zo::Client& client)
{
    x::CriticalSectionLock lock(zo::NetLock);
    std::vector<uint32_t> types;
    for (size_t i = 0; i < client.GetQueueCount(); ++i)
        types.push_back(client.GetQueued(i)->GetType());
    return types;
}

inline test::ByteString MessageBytes(zo::NetMsg::Message& message)
{
    x::mStream stream(64);
    message.Write(stream);
    return test::ByteString(stream.buffer, stream.buffer + stream.size);
}

} // namespace nettest
