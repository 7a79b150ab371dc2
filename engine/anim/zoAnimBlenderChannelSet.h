#pragma once
#include "engine/anim/zoAnimBlenderChannel.h"

#include <vector>

namespace zo {

// A group of channels that keeps the phases of the children it drives (those that do
// not advance themselves) in step, at the weighted mean of their lengths, and blends
// its children into one pose before mixing that in by its own weight.
class AnimBlenderChannelSet : public x::ImplementType<AnimBlenderChannelSet, AnimBlenderChannel> {
public:
    AnimBlenderChannelSet() = default;
    AnimBlenderChannelSet(const AnimBlenderChannelSet& other);   // clones every child

    void Update() override;
    void Enumerate(x::Enumerator<AnimBlenderChannel>& enumerator) override;
    void DebugDraw(TextSink* font, float& x, float& y) override;
    void Blend(BlendPose& pose, float& total, CompoundAnimC& source) override;
    virtual void AddChannel(const x::H<AnimBlenderChannel>& channel);

    std::vector<x::H<AnimBlenderChannel>>& GetChildren() { return children_; }

    x::ManipulatedObject* Clone() const override;

    static void DescribeClass(x::StdClass& cls);

protected:
    // The children blended into a pose of their own, which then goes into the pose by
    // this set's weight. A priority set first gives each child what the children before
    // it left of the weight.
    void BlendChildren(BlendPose& pose, float& total, CompoundAnimC& source, bool byPriority);

private:
    std::vector<x::H<AnimBlenderChannel>> children_;
};

// Layers its children: the first has the whole weight, each later one what the earlier
// ones left. A child masked off a bone passes the whole weight on for that bone.
class AnimBlenderPriorityChannelSet
    : public x::ImplementType<AnimBlenderPriorityChannelSet, AnimBlenderChannelSet> {
public:
    void Blend(BlendPose& pose, float& total, CompoundAnimC& source) override;

    x::ManipulatedObject* Clone() const override;

    static void DescribeClass(x::StdClass& cls);
};

} // namespace zo
