#pragma once
#include "engine/net/zoClient.h"

namespace zo {

// The transport for a client and a server in one process: messages go to the local
// server as the objects they are, and the connection stands as soon as the transport
// exists, if there is a local server at all.
class LocalClient : public Client {
public:
    LocalClient();
    void Send(NetMsg::Message* message, uint32_t flags) override;
};

} // namespace zo
