/*
 * Mixes the weighted animations of one bone into a single matrix. Each AnimInfo takes the curves
 * that its animation's controls play at the moment the entry is made; Update hands a fresh pose
 * and this object to the blender's root channel, then turns the resulting pose into the matrix.
 * Speed and time are passed on to the animations themselves. Entries are addressed by their
 * position in the list, so their order has to stay as added.
 */
#include "engine/anim/zoCompoundAnimC.h"

#include "base/xClone.h"
#include "engine/anim/zoTransformC.h"

#include <cmath>

namespace zo {

namespace {

// The curve the control plays now, if any.
template <class T>
x::H<Anim<T>> PlayedCurve(AnimControl<T>& control)
{
    std::vector<x::H<Anim<T>>>& anims = control.GetAnims();
    const int32_t current = control.GetCurrentAnim();
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // one. Out of range gives an empty handle.
    if (current < 0 || static_cast<size_t>(current) >= anims.size())
        return {};
    return anims[static_cast<size_t>(current)];
}

} // namespace

CompoundAnimC::AnimInfo::AnimInfo(const x::H<AnimC>& anim, float weight) : m_pAnim(anim), m_fWeight(weight)
{
    if (!anim)
        return;
    // A missing part or one of another controller type makes the cast null and leaves that curve
    // empty. The curve is taken once: a control that switches to another curve later does not
    // change this entry.
    if (auto* position = dynamic_cast<PositionC*>(anim->GetPosition()))
        positionAnim = PlayedCurve(position->GetControl());
    if (auto* rotation = dynamic_cast<QuatRotationC*>(anim->GetRotation()))
        rotationAnim = PlayedCurve(rotation->GetControl());
    if (auto* scale = dynamic_cast<ScaleC*>(anim->GetScale()))
        scaleAnim = PlayedCurve(scale->GetControl());
}

x::ManipulatedObject* CompoundAnimC::AnimInfo::Clone() const
{
    return x::CloneObject(this);
}

void CompoundAnimC::AnimInfo::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"AnimInfo", &x::NewObject<AnimInfo>);
    cls.AddChildHandle(u"m_pAnim", &AnimInfo::m_pAnim);
    cls.AddPublicProperty(u"m_fWeight", &AnimInfo::m_fWeight);
}

CompoundAnimC::CompoundAnimC(const CompoundAnimC& other) : x::ImplementType<CompoundAnimC, MatrixC>(other)
{
    if (other.blender_)
        blender_ = static_cast<AnimBlender*>(other.blender_->Clone());
    anims_.reserve(other.anims_.size());
    for (const x::H<AnimInfo>& entry : other.anims_) {
        // Remaking the entry through its constructor takes the curves from the cloned controls, so
        // the copy does not play the original's. An entry without an animation is still added,
        // which keeps the later indices in place.
        x::H<AnimC> anim(entry->m_pAnim ? static_cast<AnimC*>(entry->m_pAnim->Clone()) : nullptr);
        anims_.emplace_back(new AnimInfo(anim, entry->m_fWeight));
    }
}

void CompoundAnimC::Update()
{
    BlendPose pose;
    float total = 0;
    if (blender_) {
        if (AnimBlenderChannel* root = blender_->GetRoot())
            root->Blend(pose, total, *this);
    }
    // Without a contribution the zero scale would give a matrix that flattens every
    // point, and whose inverse does not exist.
    if (std::fabs(total) < kEpsilon)
        pose.scale = {1, 1, 1};
    x::Matrix4x4 scale;
    scale.m[0][0] = pose.scale.x;
    scale.m[1][1] = pose.scale.y;
    scale.m[2][2] = pose.scale.z;
    x::Matrix4x4 rotation;
    pose.rotation.GetMatrix(rotation);
    x::Matrix4x4& matrix = Matrix();
    // Scale stands on the left, so a row vector is scaled first and then rotated. The position is
    // written into row 3 after the product and is therefore neither scaled nor rotated.
    matrix = scale * rotation;
    matrix.m[3][0] = pose.position.x;
    matrix.m[3][1] = pose.position.y;
    matrix.m[3][2] = pose.position.z;
    MarkChanged();
}

void CompoundAnimC::SetPlaybackSpeed(float speed)
{
    for (const x::H<AnimInfo>& entry : anims_) {
        if (entry->m_pAnim)
            entry->m_pAnim->SetPlaybackSpeed(speed);
    }
}

float CompoundAnimC::GetPlaybackSpeed() const
{
    if (anims_.empty())
        return 0;
    // Speeds 1 and 2 beside an entry without an animation give 3 / 3 = 1, not 1.5. The early
    // return above avoids 0 / 0.
    float sum = 0;
    for (const x::H<AnimInfo>& entry : anims_) {
        if (entry->m_pAnim)
            sum += entry->m_pAnim->GetPlaybackSpeed();
    }
    return sum / static_cast<float>(anims_.size());
}

void CompoundAnimC::SetTime(float time)
{
    for (const x::H<AnimInfo>& entry : anims_) {
        if (entry->m_pAnim)
            entry->m_pAnim->SetTime(time);
    }
}

float CompoundAnimC::GetTime()
{
    if (anims_.empty())
        return 0;
    float sum = 0;
    for (const x::H<AnimInfo>& entry : anims_) {
        if (entry->m_pAnim)
            sum += entry->m_pAnim->GetTime();
    }
    return sum / static_cast<float>(anims_.size());
}

void CompoundAnimC::AddAnim(const x::H<AnimC>& anim, float weight)
{
    // The new entry's index is the count before the call. Its curves are fixed here, so the
    // animation's controls must already play the wanted ones.
    anims_.emplace_back(new AnimInfo(anim, weight));
}

CompoundAnimC::AnimInfo* CompoundAnimC::GetAnimInfo(int32_t index) const
{
    // Compared unsigned, so a negative index names no entry either.
    if (static_cast<uint32_t>(index) >= anims_.size())
        return nullptr;
    return anims_[static_cast<size_t>(index)].GetPtr();
}

// An index that names no entry is ignored.
void CompoundAnimC::SetAnimWeight(int32_t index, float weight)
{
    if (AnimInfo* entry = GetAnimInfo(index))
        entry->m_fWeight = weight;
}

float CompoundAnimC::GetAnimWeight(int32_t index) const
{
    const AnimInfo* entry = GetAnimInfo(index);
    return entry ? entry->m_fWeight : 0.0f;
}

x::ManipulatedObject* CompoundAnimC::Clone() const
{
    return x::CloneObject(this);
}

void CompoundAnimC::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"CompoundAnimC", &x::NewObject<CompoundAnimC>);
    cls.AddChildHandle(u"Blender", &CompoundAnimC::blender_);
}

} // namespace zo
