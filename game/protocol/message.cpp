/*
 * Carries a message between its fields and a stream, and runs the reaction to it. Write puts out
 * the type id that Read expects to be consumed already; both then pass the same Fields declaration
 * a different visitor. Process looks the id up in one map shared by all messages and filled by
 * SetReaction.
 */
#include "game/protocol/message.h"

#include "base/xException.h"
#include "game/protocol/catalogue.h"

#include <map>

namespace snMsg {

namespace {

std::map<uint32_t, Reaction>& Reactions()
{
    // Built on the first call, so SetReaction works even from another file's static initialiser.
    static std::map<uint32_t, Reaction> reactions;
    return reactions;
}

} // namespace

bool Message::ReadHeader(x::Stream& stream)
{
    stream >> targetState;
    return stream.Remaining() <= maxBodyLength_;
}

bool Message::Read(x::Stream& stream)
{
    if (!ReadHeader(stream)) {
        if (overflow_ == Overflow::Throw)
            throw x::LightException(u"cannot read");
        return false;
    }
    FieldReader reader(stream);
    Fields(reader);
    // On false, the fields read before the stop keep their new values.
    return !reader.Stopped();
}

void Message::Write(x::Stream& stream)
{
    auto* memory = dynamic_cast<x::mStream*>(&stream);
    if (!memory) {
        // Only a memory stream can be scrambled in place; anything else gets the finished
        // bytes of one.
        x::mStream buffer;
        // Recurses only once: buffer is an mStream, so the cast succeeds there.
        Write(buffer);
        stream.Write(buffer.buffer, buffer.size);
        return;
    }
    memory->WritePackedCount(GetType());
    *memory << targetState;
    FieldWriter writer(*memory);
    Fields(writer);
    ScrambleStream(*memory);
}

void Message::Process()
{
    const auto found = Reactions().find(GetType());
    // SetReaction may have stored an empty function, and calling one would throw.
    if (found == Reactions().end() || !found->second)
        return;
    const Reaction reaction = found->second;   // a reaction may replace its own entry
    reaction(*this);
}

std::u16string Message::GetName() const
{
    return CatalogueName(GetType());
}

void SetReaction(uint32_t id, Reaction reaction)
{
    Reactions()[id] = std::move(reaction);
}

void ClearReactions()
{
    Reactions().clear();
}

std::vector<FieldLine> LogFields(Message& message)
{
    FieldLogger logger;
    message.Fields(logger);
    return logger.Lines();
}

std::u16string SentLine(const Message& message)
{
    return u"* out: '" + message.GetName() + u"' message sent";
}

std::u16string ReceivedLine(const Message& message)
{
    return u"* in: '" + message.GetName() + u"' message received";
}

} // namespace snMsg
