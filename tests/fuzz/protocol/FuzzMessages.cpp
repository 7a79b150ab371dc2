// Random bytes as received messages: the receive path's own order (unscramble, type id,
// creator, read), then the class that the first byte picks (every game class and every
// system message in turn) reading the unscrambled rest as its header and body; whatever
// was read is written, logged and dispatched again. A fault shows as a crash, a hang, a
// leak or a sanitizer report.
#include "game/protocol/catalogue.h"
#include "game/protocol/state_graph.h"
#include "tests/fuzz/FuzzReceive.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Whatever was read is written, logged and dispatched again.
void Use(zo::NetMsg::Message& message)
{
    x::mStream out;
    message.Write(out);
    if (auto* game = dynamic_cast<snMsg::Message*>(&message)) {
        snMsg::LogFields(*game);
        snMsg::currentState->Dispatch(game);
    }
}

void ReadAndUse(zo::NetMsg::Message& message, x::mStream& stream)
{
    if (fuzz::ReadMessage(message, stream))
        Use(message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        snMsg::RegisterGameMessages();
        snMsg::BuildProtocolGraph();
        return true;
    }();
    (void)ready;
    if (size > 65536)
        return 0;

    std::vector<uint8_t> bytes(data, data + size);
    fuzz::Receive(bytes, Use);

    // The first byte picks a class; the rest is its target state and body.
    if (size < 1)
        return 0;
    const auto catalogue = snMsg::Catalogue();
    const size_t pick = bytes[0] % (catalogue.size() + 8);
    x::mStream body(bytes.data() + 1, static_cast<uint32_t>(bytes.size() - 1), false);
    if (pick < catalogue.size()) {
        x::H<snMsg::Message> m(catalogue[pick].make());
        ReadAndUse(*m, body);
    } else if (x::H<zo::NetMsg::Message> m =
                   zo::NetMsg::MessageRegistry::Instance().Create(static_cast<uint32_t>(pick - catalogue.size() + 2))) {
        ReadAndUse(*m, body);
    }
    return 0;
}
