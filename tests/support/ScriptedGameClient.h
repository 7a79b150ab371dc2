#pragma once
// Header only: the support library must not pull the protocol into every test.
// The game's client with the transport scripted: whether it connects, the servers the
// search lists, the messages an update hands to the receive callback, and a record of
// every message sent (id, target, flags and each logged field as " label=value").
#include "game/protocol/client.h"
#include "game/protocol/message.h"
#include "platform/os/pfUtf8.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace test {

class ScriptedGameClient : public snMsg::Client {
public:
    struct Sent {
        uint32_t id = 0;
        int32_t target = -1;
        int32_t flags = 0;
        std::string fields;
    };

    bool Connect(const ne::ConnectSettings&) override { return connects; }
    bool IsConnected() const override { return connected; }
    void RefreshServerList(std::vector<x::H<ne::ServerInfo>>& out) override
    {
        for (int32_t i = 0; i < servers; ++i)
            out.push_back(x::H<ne::ServerInfo>(new ne::ServerInfo));
    }
    bool ConnectToServer(uint32_t index) override
    {
        connectedTo.push_back(index);
        return true;
    }
    bool Send(zo::NetMsg::Message* message, const ne::SendOptions* options, int32_t) override
    {
        Sent s;
        s.id = message->GetType();
        s.flags = options ? options->flags : 0;
        if (auto* game = dynamic_cast<snMsg::Message*>(message)) {
            s.target = game->targetState;
            for (const snMsg::FieldLine& field : snMsg::LogFields(*game))
                s.fields += " " + pf::Utf16ToUtf8(field.label) + "=" + pf::Utf16ToUtf8(field.value);
        }
        sent.push_back(s);
        return true;
    }
    // Hands the queued messages to the receive callback in order; a hook may throw, as a
    // reaction or the transport might.
    bool Update() override
    {
        ++updates;
        if (onUpdate)
            onUpdate();
        while (!queue.empty()) {
            x::H<zo::NetMsg::Message> message = queue.front();
            queue.pop_front();
            if (receiveCallback)
                receiveCallback(message.GetPtr());
        }
        return false;
    }

    bool connects = true;
    bool connected = false;
    int32_t servers = 0;
    std::vector<uint32_t> connectedTo;
    std::vector<Sent> sent;
    std::deque<x::H<zo::NetMsg::Message>> queue;
    std::function<void()> onUpdate;
    int32_t updates = 0;
};

} // namespace test
