/*
 * Holds a tree of animation channels with the named bone sets that mask them, and loads such a
 * tree from an object file. Loading prunes repeated channels and excess depth, then sends a
 * Registrar through the tree to fill the name map and the list. Both are snapshots: after a change
 * to the tree, RebuildChannelMap must run before FindChannel can see it.
 */
#include "engine/anim/zoAnimBlender.h"

#include "base/xClone.h"
#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xObjectXml.h"
#include "base/xPath.h"
#include "base/xStr.h"
#include "engine/anim/zoAnimBlenderChannelSet.h"

#include <set>

namespace zo {

namespace {

// Carries the tree walk back to the blender: each channel the root's Enumerate visits is handed to
// RegisterChannel.
class Registrar : public x::Enumerator<AnimBlenderChannel> {
public:
    explicit Registrar(AnimBlender& blender) : blender_(blender) {}
    void Visit(AnimBlenderChannel* channel) override { blender_.RegisterChannel(channel); }

private:
    AnimBlender& blender_;
};

void Report(const std::u16string& text)
{
    x::LogOutput(u"^1AnimBlender: " + text + u"\n");
}

// Leaves every channel once in the tree and no set deeper than the limit.
void Prune(AnimBlenderChannel& channel, int depth, std::set<const AnimBlenderChannel*>& seen)
{
    auto* set = x::DynamicCast<AnimBlenderChannelSet>(&channel);
    if (!set)
        return;
    std::vector<x::H<AnimBlenderChannel>>& children = set->GetChildren();
    // The root has depth 0, so a set at depth 64 stays but loses its children. These are not
    // entered in seen and can still be kept elsewhere.
    if (depth >= AnimBlender::kMaxDepth && !children.empty()) {
        Report(u"channel sets nested deeper than " + x::IntToStr(AnimBlender::kMaxDepth) + u" levels are dropped");
        children.clear();
        return;
    }
    for (x::H<AnimBlenderChannel>& child : children) {
        if (!child)
            continue;
        // The object counts here, not its name. The place met first, depth first, keeps the
        // channel, and the repeat leaves an empty handle in the list.
        if (!seen.insert(child.GetPtr()).second) {
            Report(u"channel '" + child->GetName() + u"' appears twice in the tree; the repeat is dropped");
            child.Reset();
            continue;
        }
        Prune(*child, depth + 1, seen);
    }
}

} // namespace

AnimBlender::AnimBlender(const AnimBlender& other) : x::ImplementType<AnimBlender>(other), sets_(other.sets_)
{
    if (other.root_)
        root_ = static_cast<AnimBlenderChannel*>(other.root_->Clone());
    // The clone consists of new channels, so the map is built from them, not copied from other.
    RebuildChannelMap();
}

void AnimBlender::OnLoaded()
{
    if (root_) {
        std::set<const AnimBlenderChannel*> seen{root_.GetPtr()};
        Prune(*root_, 0, seen);
    }
    RebuildChannelMap();
}

void AnimBlender::Update()
{
    if (root_)
        root_->Update();
}

void AnimBlender::DebugDraw(TextSink* font, float& x, float& y)
{
    if (root_)
        root_->DebugDraw(font, x, y);
}

bool AnimBlender::IsBoneInSet(const std::u16string& setName, const std::u16string& bonePath)
{
    for (const x::H<BonesSet>& set : sets_) {
        // Sets sharing a name act as their union, because the search goes on after a miss. An
        // unknown name gives false.
        if (set && set->GetName() == setName && set->Contains(bonePath))
            return true;
    }
    return false;
}

AnimBlenderChannel* AnimBlender::FindChannel(const std::u16string& name) const
{
    const auto found = channelMap_.find(name);
    return found == channelMap_.end() ? nullptr : found->second.GetPtr();
}

void AnimBlender::RebuildChannelMap()
{
    channelMap_.clear();
    channelList_.clear();
    if (!root_)
        return;
    Registrar registrar(*this);
    root_->Enumerate(registrar);
}

void AnimBlender::RegisterChannel(AnimBlenderChannel* channel)
{
    x::H<AnimBlenderChannel> held(channel);
    // A later channel of the same name replaces the earlier one in the map, while the list keeps
    // both.
    channelMap_[channel->GetName()] = held;
    channelList_.push_back(held);
}

x::ManipulatedObject* AnimBlender::Clone() const
{
    return x::CloneObject(this);
}

void AnimBlender::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"AnimBlender", &x::NewObject<AnimBlender>);
    cls.AddChildHandle(u"Root", &AnimBlender::root_);
    cls.AddChildHandleList(u"Sets", &AnimBlender::sets_);
}

x::H<AnimBlender> LoadAnimBlender(const std::u16string& fileName)
{
    // Normalized before the check, so that the name checked is also the one loaded.
    const std::u16string name = x::file::NormalizePath(fileName.c_str());
    if (!x::file::CheckDataName(name))
        return {};
    try {
        x::H<x::ManipulatedObject> loaded = x::LoadObject(name);
        x::ReferenceManager::Instance().ResolvePending();
        if (auto* blender = x::DynamicCast<AnimBlender>(loaded.GetPtr()))
            return x::H<AnimBlender>(blender);
        Report(u"'" + name + u"' holds no blender");
    } catch (const x::Exception& e) {
        Report(u"'" + name + u"': " + e.GetText());
    }
    return {};
}

} // namespace zo
