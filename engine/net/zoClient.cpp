#include "engine/net/zoClient.h"

#include "engine/net/zoNetLock.h"

namespace zo {

void Client::Post(NetMsg::Message* message)
{
    if (!message)
        return;
    // Hold a reference while the hook looks at it: a hook that takes a message with a
    // count of zero must not be able to destroy it under us.
    x::H<NetMsg::Message> keep(message);
    x::CriticalSectionLock lock(NetLock);
    if (hook_ && hook_(this, message))
        return;
    Enqueue(message);
}

} // namespace zo
