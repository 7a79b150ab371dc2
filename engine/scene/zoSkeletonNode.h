#pragma once
#include "engine/anim/zoAnimBlender.h"
#include "engine/anim/zoAnimBlenderChannel.h"
#include "engine/scene/zoNode.h"

#include <cstdint>
#include <string>

namespace zo {

// The root of an animated character: its child is the bone tree, and it owns the blender
// that mixes the character's channels. Its class is the node's: Clone gives a plain node,
// CloneSkeleton a skeleton.
class SkeletonNode : public Node {
public:
    SkeletonNode() = default;
    // The node copy; the blender is the one copied within the same clone, so the copied
    // bones' controllers share it.
    SkeletonNode(const SkeletonNode& other);
    SkeletonNode& operator=(const SkeletonNode&) = delete;
    ~SkeletonNode() override;

    void Update() override;
    // The blender advances before the bones update their controllers.
    void UpdateTransform() override;
    virtual x::H<SkeletonNode> CloneSkeleton() const;
    // Reads the channel's animation tree and binds it bone by bone; channels without a
    // file take no index.
    virtual void LoadChannel(AnimBlenderChannel* channel, int32_t& counter, const std::u16string& folder);
    virtual void BindBone(Node* bone, Node* animation);

    // The blender of the list's object file, and every channel bound in name order.
    void LoadAnimations(const std::u16string& animationList);
    AnimBlender* GetBlender() const { return blender_.GetPtr(); }
    void SetBlender(AnimBlender* blender) { blender_ = blender; }
    AnimBlenderChannel* GetBindingChannel() const { return bindingChannel_.GetPtr(); }

private:
    x::H<AnimBlender> blender_;
    x::H<AnimBlenderChannel> bindingChannel_;
};

} // namespace zo
