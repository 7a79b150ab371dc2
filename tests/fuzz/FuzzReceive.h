#pragma once
// The client's receive path for the protocol's harnesses. Header only: the shared support
// is linked into every harness, and most of them have no protocol.
#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "engine/net/zoMessageRegistry.h"
#include "game/protocol/wire.h"

#include <cstdint>
#include <vector>

namespace fuzz {

// Reads the message as the receive path does; false for "cannot read", which the receive
// path drops.
inline bool ReadMessage(zo::NetMsg::Message& message, x::mStream& stream)
{
    try {
        message.Read(stream);
    } catch (const x::LightException&) {
        return false;
    }
    return true;
}

// The bytes as a received payload, in the receive path's own order: unscrambled (in
// place, so that what the caller reads of them afterwards is the unscrambled rest), the
// type id, the registry's creator, the read. A message that was read goes to `use`.
template <class Use>
void Receive(std::vector<uint8_t>& bytes, Use&& use)
{
    x::mStream payload(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    snMsg::UnscrambleStream(payload);
    if (payload.size == 0)
        return;
    const uint32_t id = payload.ReadPackedCount();
    if (x::H<zo::NetMsg::Message> m = zo::NetMsg::MessageRegistry::Instance().Create(id))
        if (ReadMessage(*m, payload))
            use(*m);
}

} // namespace fuzz
