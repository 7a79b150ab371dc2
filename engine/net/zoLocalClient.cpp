/*
 * Joins a client to the server in its own process by handing message objects straight to Deliver,
 * with no packing.
 */
#include "engine/net/zoLocalClient.h"

#include "engine/net/zoServer.h"
#include "engine/net/zoSystemMessages.h"

namespace zo {

LocalClient::LocalClient()
{
    Server* server = LocalServer().GetPtr();
    if (!server)
        return;
    SetConnected(true);
    SetPlayerId(server->NewLocalPlayerId());
    // The server hears of the player before the client's own queue gets the completion message.
    x::H<NetMsg::Message> joined = new NetMsg::CreatePlayer(GetPlayerId());
    server->Deliver(joined.GetPtr());
    x::H<NetMsg::Message> complete = new NetMsg::ClientConnectComplete;
    Post(complete.GetPtr());
}

void LocalClient::Send(NetMsg::Message* message, uint32_t)
{
    if (Server* server = LocalServer().GetPtr(); server && message)
        server->Deliver(message);
}

} // namespace zo
