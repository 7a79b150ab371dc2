#pragma once
#include "engine/anim/zoAnim.h"
#include "engine/anim/zoAnimBlender.h"
#include "engine/anim/zoAnimC.h"

#include <cstdint>
#include <vector>

namespace zo {

// The per-bone controller of an instantiated skeleton: one weighted entry per channel of
// the skeleton's blender, at the channel's track index, and a matrix that the blender's
// root channel mixes from the entries' curves at the channels' phases. Never written to
// scene files.
class CompoundAnimC : public x::ImplementType<CompoundAnimC, MatrixC> {
public:
    // One track of the bone: an animation and the curves its controls played when the
    // entry was made. An entry read from a description has no curves, and blends nothing.
    class AnimInfo : public x::ImplementType<AnimInfo> {
    public:
        AnimInfo() = default;
        AnimInfo(const x::H<AnimC>& anim, float weight);

        x::ManipulatedObject* Clone() const override;

        static void DescribeClass(x::StdClass& cls);

        x::H<AnimC> m_pAnim;
        float m_fWeight = 0;
        x::H<Anim<x::Vector3_<float>>> positionAnim;
        x::H<Anim<x::Quat>> rotationAnim;
        x::H<Anim<x::Vector3_<float>>> scaleAnim;
    };

    // Below this total weight nothing contributed: the pose keeps unit scale.
    static constexpr float kEpsilon = 0.0001f;

    CompoundAnimC() = default;
    // Clones the blender and remakes each entry from a clone of its animation.
    CompoundAnimC(const CompoundAnimC& other);
    CompoundAnimC& operator=(const CompoundAnimC&) = delete;

    void Load(SffReader& reader) override { (void)reader; }
    void Save(SffWriter& writer) override { (void)writer; }
    void Update() override;
    void Reset() override {}
    bool IsStatic() const override { return false; }
    void SetPlaybackSpeed(float speed) override;
    // The sum over the entries with an animation, by the number of all entries.
    float GetPlaybackSpeed() const override;
    void SetTime(float time) override;
    float GetTime() override;
    void SetCycle(bool on) override { (void)on; }

    virtual void AddAnim(const x::H<AnimC>& anim, float weight);
    virtual AnimInfo* GetAnimInfo(int32_t index) const;   // null past the end
    virtual void SetAnimWeight(int32_t index, float weight);
    virtual float GetAnimWeight(int32_t index) const;     // 0 past the end
    virtual void SetBlender(const x::H<AnimBlender>& blender) { blender_ = blender; }
    virtual x::H<AnimBlender> GetBlender() const { return blender_; }

    int32_t GetAnimCount() const { return static_cast<int32_t>(anims_.size()); }

    x::ManipulatedObject* Clone() const override;

    static void CreateStaticClass(x::StdClass& cls) { DescribeClass(cls); }
    static void DescribeClass(x::StdClass& cls);

private:
    x::H<AnimBlender> blender_;
    // Held by handle so that an entry handed out stays put while entries are added.
    std::vector<x::H<AnimInfo>> anims_;
};

} // namespace zo
