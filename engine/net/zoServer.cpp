/*
 * Queues delivered messages unless the hook takes them and hands out player ids, with the queue
 * and the table guarded by NetLock.
 */
#include "engine/net/zoServer.h"

#include "engine/net/zoNetLock.h"

namespace zo {

void Server::Deliver(NetMsg::Message* message)
{
    if (!message)
        return;
    // Holds a reference for the whole call, so a message that is neither queued nor kept by the
    // hook is freed on return.
    x::H<NetMsg::Message> keep(message);
    x::CriticalSectionLock lock(NetLock);
    if (hook_ && hook_(message))
        return;
    Enqueue(message);
}

int32_t Server::AllocatePlayerId(int32_t peerId, bool local)
{
    x::CriticalSectionLock lock(NetLock);
    int32_t id = 1;
    // The map runs in ascending key order, so the first gap is the smallest free id: with 1, 2 and
    // 4 taken, id climbs to 3 and the loop stops at 4.
    for (const auto& [key, player] : players_) {
        if (key > id)
            break;
        if (key == id)
            ++id;
    }
    players_[id] = {peerId, local};
    return id;
}

bool Server::FindPeerPlayer(int32_t peerId, int32_t& id) const
{
    x::CriticalSectionLock lock(NetLock);
    bool found = false;
    for (const auto& [key, player] : players_) {
        if (player.peerId == peerId && !player.local) {
            id = key;
            found = true;
        }
    }
    return found;
}

void Server::ReleasePlayerId(int32_t id)
{
    x::CriticalSectionLock lock(NetLock);
    players_.erase(id);
}

x::H<Server>& LocalServer()
{
    static x::H<Server> server;
    return server;
}

} // namespace zo
