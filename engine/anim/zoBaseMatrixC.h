#pragma once
#include "base/xClassBuilder.h"
#include "base/xMatrix.h"

namespace zo {

class SffReader;
class SffWriter;

// What supplies a scene node's local matrix and may animate it: the node's "control".
// On its own an identity controller without animation, creatable by name.
class BaseMatrixC : public x::ImplementType<BaseMatrixC> {
public:
    // The caller has read the chunk id; the controller reads its payload and close id.
    virtual void Load(SffReader& reader) { (void)reader; }
    // The whole chunk: id, payload, close id.
    virtual void Save(SffWriter& writer) { (void)writer; }
    virtual void Update() {}
    virtual void Reset() {}
    virtual bool IsStatic() const { return true; }
    virtual x::Matrix4x4 GetMatrix() { return x::Matrix4x4::Identity; }
    virtual void SetPlaybackSpeed(float speed) { (void)speed; }
    virtual float GetPlaybackSpeed() const { return 0; }
    virtual void SetTime(float time) { (void)time; }
    virtual float GetTime() { return 0; }
    virtual void SetCycle(bool on) { (void)on; }

    x::ManipulatedObject* Clone() const override;

    static void DescribeClass(x::StdClass& cls);
};

} // namespace zo
