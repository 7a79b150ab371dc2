#pragma once
#include "base/xClassBuilder.h"
#include "base/xEvent.h"
#include "engine/anim/zoBlendPose.h"

#include <cstdint>
#include <string>

namespace zo {

class AnimBlender;
class BoneNode;
class CompoundAnimC;
class TextSink;

// One animation of a character's blend: a track index, a weight that may fade toward a
// target, and a phase from 0 to 1 that runs over the channel's length in seconds. Each
// frame the blender updates the tree of channels once; then every bone's compound
// controller asks the root to blend the bone's tracks at the channels' phases.
class AnimBlenderChannel : public x::ImplementType<AnimBlenderChannel> {
public:
    // Below this a length counts as none and a weight as no contribution.
    static constexpr float kEpsilon = 0.0001f;

    AnimBlenderChannel() = default;
    // Neither hold survives a copy. A copy of a channel with a random start draws its
    // own phase.
    AnimBlenderChannel(const AnimBlenderChannel& other);
    AnimBlenderChannel& operator=(const AnimBlenderChannel&) = delete;

    virtual std::u16string GetName() const { return name_; }
    virtual std::u16string GetFilename() const { return filename_; }
    virtual void SetWeight(float weight);                 // clamped into [0, 1]
    virtual void SetWeightNow(float weight);              // and kept through the next approach
    virtual float GetWeight() const { return weight_; }
    virtual void SetTargetWeight(float weight);           // clamped into [0, 1]
    virtual float GetTargetWeight() const { return targetWeight_; }
    virtual void SetTargetSpeed(float speed) { targetspeed_ = speed; }
    virtual float GetTargetSpeed() const { return targetspeed_; }
    virtual void SetLength(float length);
    virtual float GetLength() const { return length_; }
    virtual void SyncPhase(float phase) { phase_ = phase; }
    virtual void SetPhase(float phase) { phase_ = phase; }
    virtual void SetPhaseNow(float phase);                // and kept through the next advance
    virtual float GetPhase() const { return phase_; }
    virtual void SetAutoAdvance(bool on) { autoadvance_ = on; }
    virtual bool GetAutoAdvance() const { return autoadvance_; }
    // One frame: the phase by the frame time, then the weight toward its target.
    virtual void Update();
    virtual void Play() { playing_ = true; }
    virtual void Stop() { playing_ = false; }
    virtual bool IsPlaying() const { return playing_; }
    // This channel, then (a set) its children in order.
    virtual void Enumerate(x::Enumerator<AnimBlenderChannel>& enumerator);
    virtual void SetIndex(int32_t index) { index_ = index; }
    virtual int32_t GetIndex() const { return index_; }
    // One line of text at (x, y) in yellow; a set prints its children below, indented.
    virtual void DebugDraw(TextSink* font, float& x, float& y);
    // Mixes the source's entry at this channel's index into the pose; entries without an
    // index here or without all three curves are skipped.
    virtual void Blend(BlendPose& pose, float& total, CompoundAnimC& source);
    // 1 for every bone without a set name, else whether the blender's set of that name
    // holds the bone.
    virtual float GetBoneWeight(AnimBlender& blender, const std::u16string& bonePath);
    virtual void OnBoneBound(AnimBlender& blender, BoneNode* bone);
    virtual void ApproachWeight();

    // What a description gives: the key of the channel, its file, its bone set, its
    // wrapping.
    void SetName(const std::u16string& name) { name_ = name; }
    void SetFilename(const std::u16string& filename) { filename_ = filename; }
    const std::u16string& GetSets() const { return sets_; }
    void SetSets(const std::u16string& sets) { sets_ = sets; }
    bool GetCycle() const { return cycle_; }
    void SetCycle(bool on) { cycle_ = on; }
    bool GetRndInitPhase() const { return rndinitphase_; }
    // Turning it on draws a random start phase.
    void SetRndInitPhase(bool on);

    x::ManipulatedObject* Clone() const override;

    static void DescribeClass(x::StdClass& cls);

protected:
    // phase past 1: wrapped when cycling, else held at 1.
    void WrapPhase();
    bool IsPhaseHeld() const { return phaseHeld_; }
    void ReleasePhase() { phaseHeld_ = false; }
    // The line of DebugDraw.
    std::u16string DebugLine() const;

private:
    std::u16string name_;
    std::u16string filename_;
    float weight_ = 1;
    bool weightHeld_ = false;
    float targetWeight_ = 0;
    float targetspeed_ = 0;
    float length_ = 0;
    int32_t index_ = 0;
    bool playing_ = true;
    float phase_ = 0;
    bool phaseHeld_ = false;
    bool autoadvance_ = true;
    bool cycle_ = true;
    float inverseLength_ = 0;
    bool inverseLengthStale_ = true;
    std::u16string sets_;
    bool rndinitphase_ = false;
};

} // namespace zo
