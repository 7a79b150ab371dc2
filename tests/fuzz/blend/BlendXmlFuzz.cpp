// Random bytes as the three small XML inputs of the animation layer, each read through
// the packs as the program reads it: a control file, a named-string table, and a blender
// description loaded as an object with its channel map. A blender that loads runs a few
// frames of odd lengths, blends a bone of four tracks, prints its tree and is copied;
// every channel must be listed once, whatever the description shared or nested.
#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xObjectXml.h"
#include "engine/anim/zoAnimBlenderChannelSet.h"
#include "engine/anim/zoCompoundAnimC.h"
#include "engine/anim/zoControlFile.h"
#include "engine/anim/zoLinearAnim.h"
#include "engine/anim/zoTransformC.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/sff/zoTextSink.h"
#include "engine/scene/text/zoText.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>

namespace {

using V3 = x::Vector3_<float>;

// Lets DebugDraw run without a screen: text is counted if not null and otherwise dropped, while
// the colour is kept so that a caller reading it back gets what it set.
class NullSink : public zo::TextSink {
public:
    void DrawText(float, float, const char16_t* text, float) override { lines += text ? 1 : 0; }
    x::Color4_<float> GetTextColor() const override { return colour_; }
    void SetTextColor(const x::Color4_<float>& colour) override { colour_ = colour; }
    float GetLineSpacing() const override { return 12; }
    int lines = 0;

private:
    x::Color4_<float> colour_;
};

// Two keys, at 0 and 1.5 seconds, so the later frame of 3 seconds is longer than the whole curve.
// PreCalc must follow the key values.
template <class Curve, class T>
x::H<zo::Anim<T>> Line(const T& from, const T& to)
{
    x::H<Curve> curve(new Curve);
    curve->keys.resize(2);
    curve->keys[0].time = 0;
    curve->keys[0].value = from;
    curve->keys[1].time = 1.5f;
    curve->keys[1].value = to;
    curve->PreCalc();
    return x::H<zo::Anim<T>>(curve.GetPtr());
}

// Builds one track with position, rotation and scale, each playing its only curve, index 0. The
// factor k sets the tracks apart: with k = 3 the position goes from (0, 3, 0) to (3, 0, 1) and the
// scale grows from 1 to 3, while the rotation is the same for all.
x::H<zo::AnimC> Track(float k)
{
    x::H<zo::PositionC> position(new zo::PositionC);
    position->GetControl().GetAnims().push_back(Line<zo::LinearAnim<V3>>(V3{0, k, 0}, V3{k, 0, 1}));
    position->GetControl().Play(0);
    x::H<zo::QuatRotationC> rotation(new zo::QuatRotationC);
    // The end value has unit length, as 0.36 + 0.64 = 1.
    rotation->GetControl().GetAnims().push_back(Line<zo::QuatAnim>(x::Quat{}, x::Quat{0, 0.6f, 0, 0.8f}));
    rotation->GetControl().Play(0);
    x::H<zo::ScaleC> scale(new zo::ScaleC);
    scale->GetControl().GetAnims().push_back(Line<zo::LinearAnim<V3>>(V3{1, 1, 1}, V3{k, k, k}));
    scale->GetControl().Play(0);
    x::H<zo::AnimC> anim(new zo::AnimC);
    anim->SetPosition(x::H<zo::BaseMatrixC>(position.GetPtr()));
    anim->SetRotation(x::H<zo::BaseMatrixC>(rotation.GetPtr()));
    anim->SetScale(x::H<zo::BaseMatrixC>(scale.GetPtr()));
    return anim;
}

// Compares addresses, not names: two separate channels with equal names pass, one object reached
// by two routes does not.
void CheckListedOnce(const zo::AnimBlender& blender)
{
    std::set<const zo::AnimBlenderChannel*> seen;
    for (const x::H<zo::AnimBlenderChannel>& channel : blender.GetChannelList()) {
        if (!seen.insert(channel.GetPtr()).second) {
            std::fprintf(stderr, "a channel is listed twice\n");
            std::abort();
        }
    }
}

void RunBlender(zo::AnimBlender& blender)
{
    CheckListedOnce(blender);
    x::H<zo::CompoundAnimC> bone(new zo::CompoundAnimC);
    // The third track goes in with 0 where the others have 1, so the four are not treated alike.
    for (int i = 0; i < 4; ++i)
        bone->AddAnim(Track(static_cast<float>(i + 1)), i == 2 ? 0.0f : 1.0f);
    bone->SetBlender(x::H<zo::AnimBlender>(&blender));
    int32_t index = 0;
    for (const auto& [name, channel] : blender.GetChannelMap()) {
        // The lookup by name must lead to the very object the map holds under it.
        if (blender.FindChannel(name) != channel.GetPtr())
            std::abort();
        // Channels naming a file are numbered from 0 in map order. A description with six of them
        // reaches 5, although the bone has only tracks 0 to 3.
        if (!channel->GetFilename().empty())
            channel->SetIndex(index++);
        // The result is dropped; the call itself is what is being tried.
        channel->GetBoneWeight(blender, u"Root\\Spine\\Arm");
    }
    constexpr float kFrames[] = {0.04f, 0.0f, 0.5f, 3.0f, 1e-7f, 1e30f};
    for (float seconds : kFrames) {
        zo::FrameTime = seconds;
        // The blender goes first, so that the bone works with this frame's state and not the
        // previous one's.
        blender.Update();
        bone->Update();
    }
    // The frame time is global. Without the reset, the next input's ReadControl would update with
    // 1e30 and a failure would depend on the input before it.
    zo::FrameTime = 0;
    NullSink sink;
    float x = 0, y = 0;
    blender.DebugDraw(&sink, x, y);
    x::H<zo::AnimBlender> copy(static_cast<zo::AnimBlender*>(blender.Clone()));
    // The copy must keep the same rule: shared channels may not become doubled by cloning.
    CheckListedOnce(*copy);
    copy->Update();
    bone->SetBlender(nullptr);
}

void ReadBlender(const uint8_t* data, size_t size)
{
    fuzz::WriteFile("blenders/blender.xml", data, size);
    // Unlike the other two readers, this call has no catch: null is the accepted answer for a bad
    // file, and an exception would end the run as a failure.
    x::H<zo::AnimBlender> blender = zo::LoadAnimBlender(u"blenders\\blender.xml");
    if (blender)
        RunBlender(*blender);
    // Runs whether or not the load succeeded, because the manager is shared by the whole process
    // and outlives this input.
    x::ReferenceManager::Instance().ResolvePending();
}

void ReadControl(const uint8_t* data, size_t size)
{
    fuzz::WriteFile("control/control.xml", data, size);
    // Declared outside the try, so a controller set before an exception is still exercised below.
    x::H<zo::BaseMatrixC> controller;
    try {
        zo::LoadControlFile(u"control\\control.xml", controller);
    } catch (const x::Exception&) {
    }
    if (controller) {
        controller->Update();
        controller->GetMatrix();
        controller->GetPlaybackSpeed();
    }
}

void ReadStrings(const uint8_t* data, size_t size)
{
    fuzz::WriteFile("strings/strings.xml", data, size);
    try {
        zo::Text text(u"strings\\strings.xml");
        std::u16string value;
        // A dotted name, an empty one and a plain one. If the constructor throws, no lookup runs.
        text.TryGet(u"VideoOptionsDialog.Options", value);
        text.TryGet(u"", value);
        text.Get(u"Title");
    } catch (const x::Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The comma expression runs once, before the first read: the pack must exist before files are
    // looked up by name, and the log is silenced for all inputs.
    static const bool ready = (fuzz::UseDataPack(), x::LogOutput = &x::NoLogOutput, true);
    (void)ready;
    if (size > 1 << 16)
        return 0;
    // All three readers get the same whole bytes, with no selector byte, so a plain XML file
    // serves as a seed unchanged.
    ReadControl(data, size);
    ReadStrings(data, size);
    ReadBlender(data, size);
    return 0;
}
