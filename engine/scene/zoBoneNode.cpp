/*
 * Ties one bone of a skeleton to the skin it shares with the other bones. Loading reads the bone's
 * slot number, then its skin and bind pose; each update of a moved bone turns its world matrix
 * into the skinning matrix, and drawing is left to slot 0. The skin's bone table and the bones
 * must agree, so a change of skin goes through SetSkin, which leaves the old table before entering
 * the new one. Visibility may be decided during the update and then reused when drawing.
 */
#include "engine/scene/zoBoneNode.h"

#include "base/xClone.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "script/console/zoConsoleValues.h"

namespace zo {

namespace {

bool Switch(const char16_t* name)
{
    const ConsoleValues* values = GetConsoleValues();
    return values && values->Bool(name).value_or(false);
}

x::Vector3_<float> Translation(const x::Matrix4x4& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

} // namespace

BoneNode::BoneNode(const BoneNode& other)
    : x::ImplementType<BoneNode, Node>(other), index(other.index), SkinPose(other.SkinPose),
      SkinPoseInv(other.SkinPoseInv), Bone(other.Bone), cullUpdate_(other.cullUpdate_),
      updateHiddenChildren_(other.updateHiddenChildren_)
{
    // SetSkin enters the bone under its index, so index has to be copied before this runs.
    if (other.skin_)
        SetSkin(static_cast<Skin*>(other.skin_->Clone()));
}

BoneNode::~BoneNode()
{
    // The table entry goes while the handle still keeps the skin alive. The entry is looked up by
    // the current index, so index must not change while a skin is set.
    if (skin_)
        skin_->UnregisterBone(this, index);
    skin_ = nullptr;
}

x::ManipulatedObject* BoneNode::Clone() const { return x::CloneObject(this); }

void BoneNode::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"BoneNode", &x::NewObject<BoneNode>);
    cls.AddPublicProperty(u"index", &BoneNode::index);
    cls.AddPublicProperty(u"SkinPose", &BoneNode::SkinPose);
    cls.AddPublicProperty(u"SkinPoseInv", &BoneNode::SkinPoseInv);
    cls.AddPublicProperty(u"Bone", &BoneNode::Bone);
    cls.AddProtectedChildHandle(u"skin", &BoneNode::GetSkin, &BoneNode::SetSkin);
}

void BoneNode::SetSkin(Skin* skin)
{
    // Holds the new skin while the old one is released, in case the old one had the last other
    // count on it.
    x::H<Skin> keep(skin);
    if (skin_ == skin)
        return;
    if (skin_)
        skin_->UnregisterBone(this, index);
    skin_ = skin;
    if (skin_)
        skin_->RegisterBone(this, index);
}

void BoneNode::SetSkinPose(const x::Matrix4x4& pose)
{
    // Bone is not touched here; it follows at the next UpdateTransform that finds moved_ set.
    SkinPose = pose;
    pose.GetInverse(SkinPoseInv);
}

void BoneNode::LoadChunks(SffReader& reader)
{
    x::Stream& stream = reader.GetStream();
    reader.ExpectBytes(4);
    // The slot number comes before any chunk because SetSkin, called in the loop, registers the
    // bone under it.
    stream >> index;
    for (;;) {
        reader.ReadChunkId();
        switch (reader.GetChunkId()) {
        case CloseID:
            return;
        case SkinID: {
            // A skin already read for another bone is shared; only the first bone to meet it loads
            // its chunks.
            if (Skin* shared = reader.Referenced<Skin>(u"Invalid skin reference")) {
                SetSkin(shared);
                break;
            }
            x::H<Skin> skin(new Skin);
            reader.RegisterObject(skin.GetPtr());
            skin->LoadChunks(reader);
            SetSkin(skin.GetPtr());
            break;
        }
        case MatrixDID: {
            // Sixteen floats of 4 bytes, row by row. This chunk is the bind pose, so it never
            // reaches Node::ReadChunk.
            reader.ExpectBytes(64);
            x::Matrix4x4 pose;
            for (auto& row : pose.m)
                for (float& value : row)
                    stream >> value;
            SetSkinPose(pose);
            reader.ReadCloseId();
            break;
        }
        default:
            if (!Node::ReadChunk(reader))
                reader.ThrowChunkError(u"Invalid child of BoneNode");
        }
    }
}

void BoneNode::SetAttribute(SffReader& reader, const std::u16string& key, const std::u16string& value)
{
    Node::SetAttribute(reader, key, value);
    if (skin_)
        skin_->SetAttribute(reader, key, value);
}

void BoneNode::Save(SffWriter& writer)
{
    writer.OpenChunk(BoneNodeID);
    x::Stream& stream = writer.GetStream();
    stream << index;
    // The bind pose is read from the files that bound the skin and never written back:
    // no reader of a saved bone expects its chunk.
    if (skin_)
        skin_->Save(writer);
    SaveProperties(writer);
    SaveChildren(writer);
    writer.CloseChunk();
}

void BoneNode::UpdateTransform()
{
    Node::UpdateTransform();
    // Takes a vertex from the bind pose to the bone's present place. With pure translations, a
    // bind pose at x = 5 and a world position of x = 7 give -5 + 7 = 2, so a vertex bound at 5
    // lands on 7.
    if (moved_)
        Bone = SkinPoseInv * worldMatrix_;
}

void BoneNode::UpdateChildren()
{
    if (cullUpdate_) {
        bool self = true, children = true;
        // The base test is named explicitly because this class's own FrustumTest only repeats
        // visibleInUpdate_, which is being worked out here.
        Node::FrustumTest(self, children);
        visibleInUpdate_ = self;
        bool drawSelf = true, drawChildren = true;
        FrustumTest(drawSelf, drawChildren);
        if (!drawChildren && !updateHiddenChildren_)
            return;
    }
    Node::UpdateChildren();
}

void BoneNode::FrustumTest(bool& drawSelf, bool& drawChildren) { drawSelf = drawChildren = visibleInUpdate_; }

void BoneNode::RenderSelf()
{
    Node::RenderSelf();
    // Bones sharing a skin each come through here; only slot 0 queues it, so it is not queued once
    // per bone.
    if (index == 0 && skin_)
        skin_->QueueInstances();
    DebugPanel* panel = GetDebugPanel();
    auto* parentBone = x::DynamicCast<BoneNode>(parent_);
    if (!panel || !parentBone)
        return;
    if (Switch(u"gfx:showSkeletons"))
        panel->AddLine(Translation(parentBone->GetRenderMatrix()), Translation(GetRenderMatrix()), {1, 1, 0, 1});
    if (Switch(u"gfx:showSkeletonInitPoses"))
        panel->AddLine(Translation(parentBone->SkinPose), Translation(SkinPose), {0, 0, 1, 1});
}

} // namespace zo
