#pragma once
#include "engine/net/zoNetClient.h"
#include "platform/dplay/pfDirectPlay.h"

#include <cstdint>
#include <functional>

namespace snMsg {

// The game's network client: the front with the game's own DirectPlay handler, which
// unscrambles every payload before it is decoded, and an update that hands every
// received message to the game's receive callback.
class Client : public ne::Client {
public:
    using ReceiveCallback = std::function<int32_t(zo::NetMsg::Message* message)>;

    Client();
    ~Client() override = default;

    bool Update() override;   // always false

    ReceiveCallback receiveCallback;
};

// The handler the game's client installs for every DirectPlay transport made after it.
pf::dplay::HRESULT DirectPlayMessageHandler(void* context, uint32_t messageId, void* message);

} // namespace snMsg
