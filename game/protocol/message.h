#pragma once
#include "engine/net/zoNetMessage.h"
#include "game/protocol/fields.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace snMsg {

// A server's record of a player; the client never fills the handle that every message
// keeps to one.
class PlayerData : public x::RefCount {};

constexpr uint32_t kNoLimit = 0xFFFFFFFF;

// The base of every game message (ids 300 to 395). On the wire: the packed type id, the
// int32 target state, the body fields of the class, and the whole buffer scrambled.
class Message : public zo::NetMsg::Message {
public:
    // What a body longer than the class's maximum does to the read.
    enum class Overflow : uint8_t { Quiet, Throw };

    ~Message() override = default;

    // Given a stream just behind the type id: the header, then the body fields in order.
    bool Read(x::Stream& stream) final;
    // The id, the target state, the body, then the scramble of everything written.
    void Write(x::Stream& stream) final;
    // Runs the reaction set for this id, if any.
    void Process() override;
    // The class name without the namespace, as the catalogue lists it.
    virtual std::u16string GetName() const;

    // The body in wire order; every class that carries fields declares them here.
    virtual void Fields(FieldVisitor& /*fields*/) {}

    // The target state, then whether the bytes left fit the class's maximum body length.
    bool ReadHeader(x::Stream& stream);

    uint32_t GetMaxBodyLength() const { return maxBodyLength_; }
    bool OverflowThrows() const { return overflow_ == Overflow::Throw; }

    int32_t targetState = -1;   // -1: the receiver's current protocol state
    x::WH<PlayerData> playerData;

protected:
    explicit Message(uint32_t maxBodyLength = kNoLimit, Overflow overflow = Overflow::Quiet)
        : maxBodyLength_(maxBodyLength), overflow_(overflow) {}

private:
    uint32_t maxBodyLength_;
    Overflow overflow_;
};

// The reactions of the receiving program, one per type id; the game application sets
// them. An id without a reaction does nothing when its message is accepted.
using Reaction = std::function<void(Message& message)>;
void SetReaction(uint32_t id, Reaction reaction);
void ClearReactions();

// The message's fields as labelled text, secrets left out, for the game log.
std::vector<FieldLine> LogFields(Message& message);
std::u16string SentLine(const Message& message);       // "* out: 'Name' message sent"
std::u16string ReceivedLine(const Message& message);   // "* in: 'Name' message received"

} // namespace snMsg

// The id and the name lookup of one class; the name comes from the catalogue.
#define SN_MESSAGE_ID(ID)                                              \
public:                                                                \
    static constexpr uint32_t kId = ID;                                \
    uint32_t GetType() const override { return kId; }
