#pragma once
#include "engine/net/zoNetMessage.h"

#include <cstdint>
#include <map>

namespace zo::NetMsg {

// The process-wide table that turns a received type id into a message object of the
// right class. Written at start-up and at the game's network start, before any transport
// runs; the receiving threads only read it.
class MessageRegistry {
public:
    // A creator returns a new message with every field at its initial value.
    using Creator = Message* (*)();
    using Handler = void (*)(Message* message);

    static MessageRegistry& Instance();

    void SetCreator(uint32_t id, Creator creator);   // the last registration wins
    bool HasCreator(uint32_t id) const;
    x::H<Message> Create(uint32_t id) const;          // null for an unknown id or an empty creator
    void Dispatch(uint32_t id, Message* message) const;

private:
    MessageRegistry() = default;

    std::map<uint32_t, Creator> creators_;
    std::map<uint32_t, Handler> handlers_;   // nothing in the system registers one
};

// What every receiving transport does with a payload: the packed type id, a new object
// of that id from the registry, and its read. Null for an id without a creator and for a
// message whose read raised its read error; a read that merely ran short still counts.
x::H<Message> ReadMessage(x::Stream& stream);

} // namespace zo::NetMsg
