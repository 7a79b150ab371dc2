/*
 * Loads a character's blender and binds each of its animation channels to the bone tree.
 * LoadAnimations reads the blender, and LoadChannel gives a channel its index, loads its node tree
 * and walks it together with the bones, calling BindBone for the pairs. A bone's CompoundAnimC
 * holds its entries by channel index, so the padding in BindBone and in Aligner must keep
 * positions and indices equal. The channel being bound is passed through bindingChannel_.
 */
#include "engine/scene/zoSkeletonNode.h"

#include "base/xClone.h"
#include "base/xObjectXml.h"
#include "base/xPath.h"
#include "engine/anim/zoAnimC.h"
#include "engine/anim/zoCompoundAnimC.h"
#include "engine/frame/zoPerformanceScope.h"
#include "engine/frame/zoProgram.h"
#include "engine/scene/zoBoneNode.h"
#include "engine/scene/zoSkeletonManager.h"

namespace zo {

namespace {

// Passes the pairs of the dual walk to BindBone; it holds only a reference and must not outlive
// the skeleton.
class BindingEnumerator : public NodeDualEnumerator {
public:
    explicit BindingEnumerator(SkeletonNode& skeleton) : skeleton_(skeleton) {}
    void Visit(Node* node, Node* other) override { skeleton_.BindBone(node, other); }

private:
    SkeletonNode& skeleton_;
};

// Every controller of the tree has one entry per channel bound so far, so that entry
// positions stay channel indices where the animation tree did not match.
class Aligner : public x::Enumerator<Node> {
public:
    explicit Aligner(int32_t entries) : entries_(entries) {}
    void Visit(Node* node) override
    {
        // Bones without a compound controller are skipped here; BindBone fills in their earlier
        // entries if a later channel reaches them.
        if (auto* compound = x::DynamicCast<CompoundAnimC>(node->GetControl()))
            while (compound->GetAnimCount() < entries_)
                compound->AddAnim({}, 0);
    }

private:
    int32_t entries_;
};

} // namespace

// The base copy runs first. The binding channel is left empty, as it matters only while channels
// are being bound.
SkeletonNode::SkeletonNode(const SkeletonNode& other) : Node(other)
{
    if (other.blender_)
        blender_ = static_cast<AnimBlender*>(other.blender_->Clone());
}

SkeletonNode::~SkeletonNode()
{
    bindingChannel_ = nullptr;
    blender_ = nullptr;
}

void SkeletonNode::Update()
{
    PerformanceScope section(u"UpdateSkeletons");
    Node::Update();
}

void SkeletonNode::UpdateTransform()
{
    Node::UpdateTransform();
    if (blender_)
        blender_->Update();
}

x::H<SkeletonNode> SkeletonNode::CloneSkeleton() const { return x::H<SkeletonNode>(x::CloneObject(this)); }

void SkeletonNode::LoadAnimations(const std::u16string& animationList)
{
    if (!x::file::CheckDataName(animationList))
        throw x::Exception(u"Refused file name outside the data folders: " + animationList);
    const std::u16string name = x::file::NormalizePath(animationList.c_str());
    // The handle keeps the loaded object alive until blender_ takes it. An object of another class
    // leaves the blender null, and no channel is bound.
    x::H<x::ManipulatedObject> loaded = x::LoadObject(name);
    x::ReferenceManager::Instance().ResolvePending();
    blender_ = x::DynamicCast<AnimBlender>(loaded.GetPtr());
    if (!blender_ || childs_.empty())
        return;
    // Channel files are named relative to the list's own folder: "chars\hero\list.xml" gives
    // "chars\hero\", and a name without a backslash gives an empty prefix.
    const size_t slash = animationList.rfind(u'\\');
    const std::u16string folder = slash == std::u16string::npos ? std::u16string() : animationList.substr(0, slash + 1);
    int32_t counter = 0;
    // The map may change while channels load: walk a copy.
    const auto channels = blender_->GetChannelMap();
    for (const auto& entry : channels)
        LoadChannel(entry.second.GetPtr(), counter, folder);
}

void SkeletonNode::LoadChannel(AnimBlenderChannel* channel, int32_t& counter, const std::u16string& folder)
{
    if (!channel || channel->GetFilename().empty())
        return;
    if (Program* program = GetProgram(); program && program->IsDebugInfo())
        program->Log(u"Loading channel " + channel->GetFilename() + u"\n", false);
    // The index is taken before the file is read, so a null tree still uses it up. Of three
    // channels whose second has no file name, the first gets 0 and the third gets 1.
    channel->SetIndex(counter);
    ++counter;
    x::H<Node> animation = SkeletonManager::LoadNodeFile(folder + channel->GetFilename());
    if (!animation || childs_.empty())
        return;
    // Must be set before the walk: BindBone returns at once without it.
    bindingChannel_ = channel;
    BindingEnumerator binder(*this);
    childs_.front()->DualEnumerate(&binder, animation.GetPtr());
    // A channel with index 2 leaves every compound controller with at least three entries, so the
    // next channel lands at position 3 on each.
    Aligner aligner(channel->GetIndex() + 1);
    childs_.front()->Enumerate(&aligner);
}

void SkeletonNode::BindBone(Node* bone, Node* animation)
{
    if (!bone || !animation || !bindingChannel_)
        return;
    // A controller of any other class is replaced by a new compound one.
    x::H<CompoundAnimC> compound(x::DynamicCast<CompoundAnimC>(bone->GetControl()));
    if (!compound) {
        compound = new CompoundAnimC;
        compound->SetBlender(blender_);
        bone->SetControl(compound.GetPtr());
    }
    x::H<AnimC> source(x::DynamicCast<AnimC>(animation->GetControl()));
    float weight = 0;
    if (blender_) {
        weight = bindingChannel_->GetBoneWeight(*blender_, bone->name);
        // The threshold decides only whether the channel is told of the bone; the entry is added
        // below whatever the weight.
        if (weight > 0.0001f)
            bindingChannel_->OnBoneBound(*blender_, x::DynamicCast<BoneNode>(bone));
    }
    // A bone first met by a later channel still keeps its entries at the channel indices.
    while (compound->GetAnimCount() < bindingChannel_->GetIndex())
        compound->AddAnim({}, 0);
    // Added even when the animation node has no AnimC, because the position must be filled for
    // later channels.
    compound->AddAnim(source, weight);
}

} // namespace zo
