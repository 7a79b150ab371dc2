#pragma once
#include "engine/net/zoNetObj.h"

#include <cstdint>
#include <map>

namespace zo {

// The server side of a transport as the loop-back transport and the server's receive
// handler see it: the queue of delivered messages, a hook, and the table of players.
class Server : public NetObj {
public:
    // Asked before a message is queued; true keeps it out of the queue.
    using MessageHook = bool (*)(NetMsg::Message* message);

    struct Player {
        int32_t peerId = 0;
        bool local = false;
    };

    ~Server() override = default;

    void SetMessageHook(MessageHook hook) { hook_ = hook; }
    void Deliver(NetMsg::Message* message);

    // The smallest free id of 1 or more.
    int32_t AllocatePlayerId(int32_t peerId, bool local);
    int32_t NewLocalPlayerId() { return AllocatePlayerId(0, true); }
    int32_t NewPeerPlayerId(int32_t peerId) { return AllocatePlayerId(peerId, false); }
    // With several remote players of one peer, the highest id wins.
    bool FindPeerPlayer(int32_t peerId, int32_t& id) const;
    void ReleasePlayerId(int32_t id);

private:
    MessageHook hook_ = nullptr;
    std::map<int32_t, Player> players_;
};

// The process's local server, which the loop-back transport hands its messages to;
// empty unless a server registered itself.
x::H<Server>& LocalServer();

} // namespace zo
