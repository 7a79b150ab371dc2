#pragma once
#include "engine/anim/zoMatrixC.h"

namespace zo {

// The controller of animated nodes and of each bone's track in an animation file: a
// matrix composed from three child controllers, scale, then rotation, then position.
// Chunk 902 holds the children's chunks.
class AnimC : public x::ImplementType<AnimC, MatrixC> {
public:
    AnimC() = default;
    // Copies the matrix and clones each child.
    AnimC(const AnimC& other);
    AnimC& operator=(const AnimC&) = delete;

    // Starts from three fresh children; a chunk may replace any of them.
    void Load(SffReader& reader) override;
    void Save(SffWriter& writer) override;
    // Only with all three children; otherwise the matrix stays as it was.
    void Update() override;
    // Makes the missing children, then resets all three.
    void Reset() override;
    bool IsStatic() const override { return false; }
    void SetPlaybackSpeed(float speed) override;
    // A third of the sum over the children present, however many are.
    float GetPlaybackSpeed() const override;
    void SetTime(float time) override;
    float GetTime() override;
    void SetCycle(bool on) override;

    BaseMatrixC* GetPosition() const { return position_.GetPtr(); }
    BaseMatrixC* GetRotation() const { return rotation_.GetPtr(); }
    BaseMatrixC* GetScale() const { return scale_.GetPtr(); }
    void SetPosition(const x::H<BaseMatrixC>& child) { position_ = child; }
    void SetRotation(const x::H<BaseMatrixC>& child) { rotation_ = child; }
    void SetScale(const x::H<BaseMatrixC>& child) { scale_ = child; }

    x::ManipulatedObject* Clone() const override;

    static void DescribeClass(x::StdClass& cls);

private:
    x::H<BaseMatrixC> position_;
    x::H<BaseMatrixC> rotation_;
    x::H<BaseMatrixC> scale_;
};

} // namespace zo
