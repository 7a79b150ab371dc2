/*
 * Turns type ids into message objects and handler calls. ReadMessage takes the packed id off the
 * stream, has Create build the object and lets it read the rest, so the id must come before the
 * fields.
 */
#include "engine/net/zoMessageRegistry.h"

#include "base/xException.h"

namespace zo::NetMsg {

MessageRegistry& MessageRegistry::Instance()
{
    static MessageRegistry registry;
    return registry;
}

void MessageRegistry::SetCreator(uint32_t id, Creator creator)
{
    creators_[id] = creator;
}

bool MessageRegistry::HasCreator(uint32_t id) const
{
    // An id registered with a null creator counts as absent, just as in Create.
    const auto found = creators_.find(id);
    return found != creators_.end() && found->second;
}

x::H<Message> MessageRegistry::Create(uint32_t id) const
{
    const auto found = creators_.find(id);
    if (found == creators_.end() || !found->second)
        return nullptr;
    return x::H<Message>(found->second());
}

void MessageRegistry::Dispatch(uint32_t id, Message* message) const
{
    const auto found = handlers_.find(id);
    if (found != handlers_.end() && found->second)
        found->second(message);
}

x::H<Message> ReadMessage(x::Stream& stream)
{
    if (stream.Remaining() == 0)
        return nullptr;
    x::H<Message> message = MessageRegistry::Instance().Create(stream.ReadPackedCount());
    if (!message)
        return nullptr;
    try {
        message->Read(stream);
    } catch (const x::Exception&) {
        // The partly read object is released with its handle and never reaches the caller.
        return nullptr;
    }
    return message;
}

} // namespace zo::NetMsg
