#pragma once
#include "engine/net/zoNetMessage.h"

#include <string>

namespace zo::NetMsg {

// The events a transport reports to its owner: connection made, refused, lost, players
// joining and leaving, the own player id, the session's name. On the wire: the packed id,
// then the one field if there is one; no target state, no scramble.

enum SystemMessageId : uint32_t {
    kClientConnectComplete = 2,
    kClientConnectError = 3,
    kServerIsFull = 4,
    kCreatePlayer = 5,
    kConnectionLost = 6,
    kDestroyPlayer = 7,
    kSetPlayerID = 8,
    kSessionNameChanged = 9,
};

// A message of the id alone.
template <uint32_t Id>
class EmptySystemMessage : public Message {
public:
    static constexpr uint32_t kId = Id;
    uint32_t GetType() const override { return Id; }
    bool Read(x::Stream&) override { return true; }
    void Write(x::Stream& stream) override { stream.WritePackedCount(Id); }
};

using ClientConnectComplete = EmptySystemMessage<kClientConnectComplete>;
using ClientConnectError = EmptySystemMessage<kClientConnectError>;
using ServerIsFull = EmptySystemMessage<kServerIsFull>;
using ConnectionLost = EmptySystemMessage<kConnectionLost>;

// A message that names one player; the id travels as a packed count.
template <uint32_t Id>
class PlayerSystemMessage : public Message {
public:
    static constexpr uint32_t kId = Id;
    PlayerSystemMessage() = default;
    explicit PlayerSystemMessage(int32_t player) : playerId(player) {}

    uint32_t GetType() const override { return Id; }
    bool Read(x::Stream& stream) override
    {
        if (stream.Remaining() == 0)
            return false;
        playerId = static_cast<int32_t>(stream.ReadPackedCount());
        return true;
    }
    void Write(x::Stream& stream) override
    {
        stream.WritePackedCount(Id);
        stream.WritePackedCount(static_cast<uint32_t>(playerId));
    }

    int32_t playerId = 0;
};

using CreatePlayer = PlayerSystemMessage<kCreatePlayer>;
using DestroyPlayer = PlayerSystemMessage<kDestroyPlayer>;
using SetPlayerID = PlayerSystemMessage<kSetPlayerID>;

class SessionNameChanged : public Message {
public:
    static constexpr uint32_t kId = kSessionNameChanged;
    SessionNameChanged() = default;
    explicit SessionNameChanged(std::u16string name) : sessionName(std::move(name)) {}

    uint32_t GetType() const override { return kId; }
    bool Read(x::Stream& stream) override;   // false for a name longer than the data
    void Write(x::Stream& stream) override;

    std::u16string sessionName;
};

// True for the ids 2 to 9.
bool IsSystemMessageId(uint32_t id);

} // namespace zo::NetMsg

namespace zo {

// Puts the creators of the system messages a peer may send (2, 5, 6, 7, 8, 9) into the
// registry. Runs before main; calling it again changes nothing.
void RegisterEngineMessages();

} // namespace zo
