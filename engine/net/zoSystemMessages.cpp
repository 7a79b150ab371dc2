/*
 * Encodes and decodes the session name message and fills the message registry with creators for
 * the system messages. Registration happens during static initialisation. Write puts the id before
 * the name while Read takes the name alone, so the id must already be consumed when Read is
 * called.
 */
#include "engine/net/zoSystemMessages.h"

#include "base/xException.h"
#include "engine/net/zoMessageRegistry.h"

namespace zo::NetMsg {

bool SessionNameChanged::Read(x::Stream& stream)
{
    if (stream.Remaining() == 0)
        return false;
    try {
        stream.ReadString(sessionName);
    } catch (const x::fStreamException&) {
        // Leaves no partly read name behind a failed read.
        sessionName.clear();
        return false;
    }
    return true;
}

void SessionNameChanged::Write(x::Stream& stream)
{
    stream.WritePackedCount(kId);
    stream.WriteString(sessionName);
}

bool IsSystemMessageId(uint32_t id)
{
    return id >= kClientConnectComplete && id <= kSessionNameChanged;
}

namespace {

template <class T>
Message* Make() { return new T; }

} // namespace

} // namespace zo::NetMsg

namespace zo {

void RegisterEngineMessages()
{
    using namespace NetMsg;
    // 3 and 4 only ever come from the transports themselves: a peer cannot forge them.
    MessageRegistry& registry = MessageRegistry::Instance();
    registry.SetCreator(kClientConnectComplete, &Make<ClientConnectComplete>);
    registry.SetCreator(kCreatePlayer, &Make<CreatePlayer>);
    registry.SetCreator(kConnectionLost, &Make<ConnectionLost>);
    registry.SetCreator(kDestroyPlayer, &Make<DestroyPlayer>);
    registry.SetCreator(kSetPlayerID, &Make<SetPlayerID>);
    registry.SetCreator(kSessionNameChanged, &Make<SessionNameChanged>);
}

namespace {

// The comma expression runs the registration for its side effect; the constant just gives it a
// place to run.
const bool gEngineMessagesRegistered = (RegisterEngineMessages(), true);

} // namespace

} // namespace zo
