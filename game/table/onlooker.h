#pragma once
#include "engine/anim/zoAnimBlenderChannel.h"
#include "engine/scene/zoSkeletonNode.h"
#include "game/objects/game_object.h"

#include <cstdint>
#include <string>

namespace g {

// The game object of one seat of the room. Rows below 3 get a live actor that idles,
// now and then makes a random motion and applauds on request; rows further back get a
// still copy of a crowd figure. What it shows hangs under its seat node while it is
// shown; hidden, it keeps its state and resumes counting when shown again.
class SnkSpectator : public x::ImplementType<SnkSpectator, GameObject> {
public:
    // The blender's channels in the order the choices below count them.
    enum Channel : int32_t { Idle = 0, FirstApplause = 1, FirstMotion = 4, kChannelCount = 9 };
    static const char16_t* const kChannelNames[kChannelCount];

    static void DescribeClass(x::StdClass& cls);

    // While shown: the time left runs down with the frame and, once below 0, the next
    // motion starts.
    void Update() override;

    using GameObject::Init;
    // A live actor for the skin and its animation list under a new visual node. A
    // channel the blender lacks stays empty and is never chosen.
    virtual void Init(const std::u16string& skinFile, const std::u16string& animationList);
    virtual void SetVisualNode(zo::Node* node);
    // One of the applause channels found, for about the motion time; nothing without an
    // actor or without applause. The probability is the room's, not used here.
    virtual void Applaud(float probability);

    // From Idle to one of the random motions found, from anything else back to Idle;
    // without a channel to go to, the current one plays on.
    void NextMotion();
    // t × (1 − v + 2v × r/32767): uniform within ±variation of t.
    float RandomTime(float t) const;

    // Hangs the visual node under the seat node, or takes it off.
    void Show();
    void Hide();

    bool IsShown() const { return shown_; }
    zo::Node* GetVisualNode() const { return visualNode_.GetPtr(); }
    zo::SkeletonNode* GetActor() const { return actor_.GetPtr(); }
    zo::AnimBlenderChannel* GetChannel(int32_t index) const;
    int32_t GetCurrentAnimation() const { return current_; }
    float GetTimeLeft() const { return timeLeft_; }
    float GetIdleTime() const { return idleTime_; }
    float GetMotionTime() const { return motionTime_; }
    float GetVariation() const { return variation_; }

    int32_t row = 0;

private:
    // A channel index drawn among the found ones from first to first + count - 1; -1
    // (nothing drawn) when none is found.
    int32_t DrawChannel(int32_t first, int32_t count) const;
    void SwitchTo(int32_t next, float baseTime);

    x::H<zo::Node> visualNode_;
    x::H<zo::SkeletonNode> actor_;
    x::H<zo::AnimBlenderChannel> channels_[kChannelCount];
    float variation_ = 0.15f;
    int32_t current_ = Idle;
    float timeLeft_ = 0;
    float idleTime_ = 25.0f;
    float motionTime_ = 5.0f;
    bool shown_ = false;
};

} // namespace g
