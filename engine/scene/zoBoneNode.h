#pragma once
#include "engine/scene/zoNode.h"
#include "engine/scene/zoSkin.h"

namespace zo {

// One bone of a skinned character: its slot in the shared skin, its bind pose and the
// skinning matrix Bone = SkinPoseInv x world, recomputed whenever the bone moves. Bone 0
// queues the skin for drawing.
class BoneNode : public x::ImplementType<BoneNode, Node> {
public:
    BoneNode() = default;
    // Shares the skin copied within the same clone, and enters itself in it.
    BoneNode(const BoneNode& other);
    BoneNode& operator=(const BoneNode&) = delete;
    ~BoneNode() override;

    static void DescribeClass(x::StdClass& cls);

    x::ManipulatedObject* Clone() const override;
    void LoadChunks(SffReader& reader) override;
    void SetAttribute(SffReader& reader, const std::u16string& key, const std::u16string& value) override;
    // Chunk 202, with the bind pose as chunk 1601 so that it survives a save.
    void Save(SffWriter& writer) override;
    void UpdateTransform() override;
    void UpdateChildren() override;
    void RenderSelf() override;
    void FrustumTest(bool& drawSelf, bool& drawChildren) override;

    virtual void SetCullUpdate(bool on) { cullUpdate_ = on; }
    virtual void SetUpdateHiddenChildren(bool on) { updateHiddenChildren_ = on; }
    virtual bool GetCullUpdate() const { return cullUpdate_; }
    virtual const x::Matrix4x4& GetBoneMatrix() const { return Bone; }

    Skin* GetSkin() const { return skin_.GetPtr(); }
    // Takes the skin and enters the bone in its table.
    void SetSkin(Skin* skin);
    // The bind pose and its inverse.
    void SetSkinPose(const x::Matrix4x4& pose);
    bool IsVisibleInUpdate() const { return visibleInUpdate_; }

    int32_t index = 0;
    x::Matrix4x4 SkinPose;
    x::Matrix4x4 SkinPoseInv;
    x::Matrix4x4 Bone;

private:
    x::H<Skin> skin_;
    bool cullUpdate_ = false;
    bool updateHiddenChildren_ = false;
    bool visibleInUpdate_ = true;
};

} // namespace zo
