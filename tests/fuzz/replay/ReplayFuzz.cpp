// Random bytes as the binary form of every replay channel and action: read (a stream
// error is the reader's answer), written and read again, which must give the same
// bytes; the channels are then played forth and back on their targets and the actions
// executed.
#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "engine/anim/zoAnimBlenderChannelSet.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/zoNode.h"
#include "game/objects/actor_replay_channel.h"
#include "game/objects/replay_action.h"
#include "game/objects/replay_channel.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using FuzzBytes = std::vector<uint8_t>;

x::H<zo::AnimBlender> FuzzBlender()
{
    x::H<zo::AnimBlenderChannelSet> all(new zo::AnimBlenderChannelSet);
    for (int i = 0; i < 3; ++i)
        all->AddChannel(x::H<zo::AnimBlenderChannel>(new zo::AnimBlenderChannel));
    x::H<zo::AnimBlender> blender(new zo::AnimBlender);
    blender->SetRoot(x::H<zo::AnimBlenderChannel>(all.GetPtr()));
    blender->RebuildChannelMap();
    return blender;
}

template <class T>
FuzzBytes WrittenForm(T& object)
{
    x::mStream stream;
    object.Write(stream);
    return FuzzBytes(stream.buffer, stream.buffer + stream.size);
}

// False when the bytes are no form of T.
template <class T>
bool ReadForm(T& object, const uint8_t* data, size_t size)
{
    x::mStream stream(data, static_cast<uint32_t>(size), true);
    try {
        object.Read(stream);
    } catch (const x::Exception&) {
        return false;
    }
    return true;
}

// What was read writes a form that reads back to the same form.
template <class T>
void CheckRoundTrip(T& first)
{
    const FuzzBytes written = WrittenForm(first);
    x::H<T> second(new T);
    if (!ReadForm(*second, written.data(), written.size()) || WrittenForm(*second) != written)
        std::abort();
}

void PlayForthAndBack(zo::ReplayChannel& channel, x::ManipulatedObject* target)
{
    channel.SetTarget(target);
    channel.Seek(0);
    for (float dt : {0.05f, 0.5f, 100.0f, -0.00005f, -1.0f, -1000.0f})
        channel.Play(dt);
    channel.Record(0.2f);
}

template <class T>
void FuzzChannel(const uint8_t* data, size_t size, x::ManipulatedObject* target)
{
    x::H<T> channel(new T);
    if (!ReadForm(*channel, data, size))
        return;
    CheckRoundTrip(*channel);
    PlayForthAndBack(*channel, target);
}

template <class T>
void FuzzAction(const uint8_t* data, size_t size)
{
    x::H<T> action(new T);
    if (!ReadForm(*action, data, size))
        return;
    CheckRoundTrip(*action);
    action->Execute();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::UseDataPack(), true);
    (void)ready;
    if (size > 1 << 16)
        return 0;
    x::H<zo::Node> node(new zo::Node);
    node->SetControl(new zo::MatrixC);
    x::H<zo::AnimBlender> blender = FuzzBlender();
    FuzzChannel<zo::TransformReplayChannel>(data, size, node.GetPtr());
    FuzzChannel<zo::AnimBlenderReplayChannel>(data, size, blender.GetPtr());
    FuzzChannel<g::ActorReplayChannel>(data, size, nullptr);
    FuzzAction<zo::Sound3DReplayAction>(data, size);
    FuzzAction<zo::SoundEffectReplayAction>(data, size);
    return 0;
}
