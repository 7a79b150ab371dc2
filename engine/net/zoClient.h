#pragma once
#include "engine/net/zoNetObj.h"

#include <atomic>
#include <cstdint>

namespace zo {

// What every client transport offers its owner: a per-frame poll, sending, dropping the
// connection, and the queue that Post fills with what arrived or what happened.
class Client : public NetObj {
public:
    // Asked before a message is queued; true keeps it out of the queue.
    using MessageHook = bool (*)(Client* client, NetMsg::Message* message);

    ~Client() override = default;

    virtual void Update() {}
    virtual void Send(NetMsg::Message* /*message*/, uint32_t /*flags*/) {}
    virtual void Reset() { connected_ = false; }
    virtual bool IsConnected() { return connected_; }
    virtual double GetLatency() { return 0.0; }   // seconds

    // Queues a message under the network lock unless the hook takes it; null is ignored.
    void Post(NetMsg::Message* message);

    void SetMessageHook(MessageHook hook) { hook_ = hook; }
    MessageHook GetMessageHook() const { return hook_; }
    int32_t GetPlayerId() const { return playerId_; }
    void SetPlayerId(int32_t id) { playerId_ = id; }

protected:
    void SetConnected(bool connected) { connected_ = connected; }

private:
    MessageHook hook_ = nullptr;
    int32_t playerId_ = 0;
    std::atomic<bool> connected_{false};   // read without the lock
};

} // namespace zo
