#pragma once
#include "engine/net/zoNetMessage.h"

#include <cstddef>
#include <vector>

namespace zo {

// Root of the transports: the queue of what arrived, oldest first. Only touched under
// zo::NetLock; the transports append, the network front reads and clears.
class NetObj : public x::RefCount {
public:
    ~NetObj() override = default;

    size_t GetQueueCount() const { return queue_.size(); }
    // By index, so that a pass over the queue also visits what is appended meanwhile.
    NetMsg::Message* GetQueued(size_t index) const { return queue_[index].GetPtr(); }
    void ClearQueue() { queue_.clear(); }

protected:
    void Enqueue(NetMsg::Message* message) { queue_.emplace_back(message); }

private:
    std::vector<x::H<NetMsg::Message>> queue_;
};

} // namespace zo
