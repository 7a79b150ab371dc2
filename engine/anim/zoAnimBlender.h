#pragma once
#include "engine/anim/zoAnimBlenderChannel.h"
#include "engine/anim/zoBonesSet.h"

#include <map>
#include <string>
#include <vector>

namespace zo {

// The mixer of a character's skeletal animations: a tree of channels under one root and
// the named bone sets that mask them. Its channels are found by name through a map that
// the load (and a copy) builds from the tree; channels added by code later are not in it.
class AnimBlender : public x::ImplementType<AnimBlender> {
public:
    // Sets nested deeper than this are cut off when a description is loaded: the tree is
    // walked recursively every frame.
    static constexpr int kMaxDepth = 64;

    AnimBlender() = default;
    // Clones the tree, shares the bone sets.
    AnimBlender(const AnimBlender& other);
    AnimBlender& operator=(const AnimBlender&) = delete;

    // A description is outside input: a channel met twice in the tree (a shared child)
    // and sets nested too deep are reported and dropped, then the map is built.
    void OnLoaded() override;

    virtual void Update();
    virtual void DebugDraw(TextSink* font, float& x, float& y);
    virtual AnimBlenderChannel* GetRoot() const { return root_.GetPtr(); }
    // Whether some bone set of exactly that name holds the bone.
    virtual bool IsBoneInSet(const std::u16string& setName, const std::u16string& bonePath);

    AnimBlenderChannel* FindChannel(const std::u16string& name) const;
    void RebuildChannelMap();
    void RegisterChannel(AnimBlenderChannel* channel);

    void SetRoot(const x::H<AnimBlenderChannel>& root) { root_ = root; }
    std::vector<x::H<BonesSet>>& GetSets() { return sets_; }
    // Every channel by name, in the order of UTF-16 code units.
    const std::map<std::u16string, x::H<AnimBlenderChannel>>& GetChannelMap() const { return channelMap_; }
    // Every channel in the order the tree was visited.
    const std::vector<x::H<AnimBlenderChannel>>& GetChannelList() const { return channelList_; }

    x::ManipulatedObject* Clone() const override;

    static void DescribeClass(x::StdClass& cls);

private:
    x::H<AnimBlenderChannel> root_;
    std::vector<x::H<BonesSet>> sets_;
    std::map<std::u16string, x::H<AnimBlenderChannel>> channelMap_;
    std::vector<x::H<AnimBlenderChannel>> channelList_;
};

// A blender description read from an object file inside the data folders; null, with a
// logged error, for a name outside them, a file that does not load or a root of another
// class.
x::H<AnimBlender> LoadAnimBlender(const std::u16string& fileName);

} // namespace zo
