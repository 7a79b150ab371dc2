/*
 * Builds a node's matrix from separate position, rotation and scale controllers and passes time,
 * speed and cycling on to them. Load and Save keep the three as nested chunks, where the chunk id
 * alone tells which slot a child belongs to. Most methods accept an empty slot, while Load and
 * Reset fill empty ones with default controllers.
 */
#include "engine/anim/zoAnimC.h"

#include "base/xClone.h"
#include "engine/anim/zoPathConstraintC.h"
#include "engine/anim/zoTransformC.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"

namespace zo {

namespace {

// Clones rather than shares the child, so that setting the time or speed of one copy leaves the
// other alone.
x::H<BaseMatrixC> CloneChild(const x::H<BaseMatrixC>& child)
{
    return x::H<BaseMatrixC>(child ? static_cast<BaseMatrixC*>(child->Clone()) : nullptr);
}

} // namespace

AnimC::AnimC(const AnimC& other)
    : x::ImplementType<AnimC, MatrixC>(other), position_(CloneChild(other.position_)),
      rotation_(CloneChild(other.rotation_)), scale_(CloneChild(other.scale_))
{
}

void AnimC::Load(SffReader& reader)
{
    // With all three slots filled first, a file that holds only a rotation still ends up with a
    // position and a scale, and Update can compose.
    Reset();
    for (reader.ReadChunkId(); reader.GetChunkId() != CloseID; reader.ReadChunkId()) {
        // A child is always written in full: a reference has no payload to read.
        x::H<BaseMatrixC>* slot = nullptr;
        // Several ids lead to the same slot, so a later chunk for that slot replaces the earlier
        // child. For an unknown id or a reference the slot stays null, and the error must leave
        // the loop before the slot is written through.
        x::H<BaseMatrixC> child;
        if (!reader.GetReferencedObject()) {
            switch (reader.GetChunkId()) {
            case PositionControlID: slot = &position_; child = new PositionC; break;
            case RotationControlID: slot = &rotation_; child = new RotationC; break;
            case QuatRotationControlID: slot = &rotation_; child = new QuatRotationC; break;
            case ScaleControlID: slot = &scale_; child = new ScaleC; break;
            case PathConstraintID: slot = &position_; child = new PathConstraintC; break;
            default: break;
            }
        }
        if (!slot)
            reader.ThrowChunkError(u"Invalid child of AnimC");
        *slot = child;
        child->Load(reader);
    }
}

void AnimC::Save(SffWriter& writer)
{
    writer.OpenChunk(AnimControlID);
    for (const x::H<BaseMatrixC>* child : {&position_, &rotation_, &scale_}) {
        if (*child)
            (*child)->Save(writer);
    }
    writer.CloseChunk();
}

void AnimC::Update()
{
    if (!position_ || !rotation_ || !scale_)
        return;
    // The leftmost factor applies first, so the position is neither scaled nor rotated. Without
    // rotation, scale 2 and position (5, 0, 0) take the point (1, 0, 0) to (7, 0, 0), not (12, 0,
    // 0).
    Matrix() = scale_->GetMatrix() * rotation_->GetMatrix() * position_->GetMatrix();
    MarkChanged();
}

void AnimC::Reset()
{
    // An existing child keeps its kind: a path constraint in the position slot is reset, not
    // replaced by a PositionC.
    if (!position_)
        position_ = new PositionC;
    if (!rotation_)
        rotation_ = new RotationC;
    if (!scale_)
        scale_ = new ScaleC;
    position_->Reset();
    rotation_->Reset();
    scale_->Reset();
}

void AnimC::SetPlaybackSpeed(float speed)
{
    for (const x::H<BaseMatrixC>* child : {&position_, &rotation_, &scale_}) {
        if (*child)
            (*child)->SetPlaybackSpeed(speed);
    }
}

float AnimC::GetPlaybackSpeed() const
{
    float sum = 0;
    for (const x::H<BaseMatrixC>* child : {&position_, &rotation_, &scale_}) {
        if (*child)
            sum += (*child)->GetPlaybackSpeed();
    }
    // Two children at speed 1 and an empty third slot give 2/3, not 1.
    return sum / 3;
}

void AnimC::SetTime(float time)
{
    for (const x::H<BaseMatrixC>* child : {&position_, &rotation_, &scale_}) {
        if (*child)
            (*child)->SetTime(time);
    }
}

float AnimC::GetTime()
{
    float sum = 0;
    for (const x::H<BaseMatrixC>* child : {&position_, &rotation_, &scale_}) {
        if (*child)
            sum += (*child)->GetTime();
    }
    // The children may run at different times; 1, 2 and 3 read back as 2.
    return sum / 3;
}

void AnimC::SetCycle(bool on)
{
    for (const x::H<BaseMatrixC>* child : {&position_, &rotation_, &scale_}) {
        if (*child)
            (*child)->SetCycle(on);
    }
}

x::ManipulatedObject* AnimC::Clone() const
{
    return x::CloneObject(this);
}

void AnimC::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"AnimC", &x::NewObject<AnimC>);
    cls.AddChildHandle(u"position", &AnimC::position_);
    cls.AddChildHandle(u"rotation", &AnimC::rotation_);
    cls.AddChildHandle(u"scale", &AnimC::scale_);
}

} // namespace zo
