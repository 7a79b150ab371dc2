#include "engine/net/zoMessageRegistry.h"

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

} // namespace zo::NetMsg
