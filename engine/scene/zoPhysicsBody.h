#pragma once
#include "base/xClassBuilder.h"
#include "base/xMatrix.h"
#include "base/xVector.h"

#include <string>

namespace zo {

class Node;

// How a body's mass is spread: its amount, its centre in the body's own frame and its
// inertia matrix.
class PhysicsMass : public x::ImplementType<PhysicsMass> {
public:
    static void DescribeClass(x::StdClass& cls);

    float Mass = 1.0f;
    x::Vector3_<float> MassCenter{0, 0, 0};
    x::Matrix3x3 Inertia;   // the identity
};

// A rigid body as a simulation would hold it. Nothing here implements one, so a body list
// read from a file stays empty; a simulation (or a test) derives its bodies from this.
class PhysicsBody : public x::ImplementType<PhysicsBody> {
public:
    ~PhysicsBody() override;   // out of line: it keeps the class's registration here
    static void DescribeClass(x::StdClass& cls);

    virtual void Update() = 0;
    virtual void SetNode(Node* node) = 0;
    virtual void SetTransform(const x::Matrix4x4& matrix) = 0;
    virtual void SetName(const std::u16string& name) = 0;
    virtual void SetMass(PhysicsMass* mass) = 0;
    virtual void GetTransform(x::Matrix4x4& out) const = 0;
    virtual std::u16string GetName() const = 0;
    // The maxName of the node whose geometry belongs to the body.
    virtual std::u16string GetGeomName() const { return GeomName; }
    virtual PhysicsMass* GetMass() const = 0;

    std::u16string GeomName;
};

} // namespace zo
