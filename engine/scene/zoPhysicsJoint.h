#pragma once
#include "base/xClassBuilder.h"
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"

#include <string>

namespace zo {

class Node;
class PhysicsBody;

// A joint or motor between the two bodies it names. No simulation holds joints: it keeps
// its names and its node, its placement reports the identity, and the kinds that have a
// debug mesh draw it through the physics server.
class PhysicsJoint : public x::ImplementType<PhysicsJoint> {
public:
    PhysicsJoint() = default;
    PhysicsJoint(const PhysicsJoint&) = delete;
    PhysicsJoint& operator=(const PhysicsJoint&) = delete;
    ~PhysicsJoint() override;

    static void DescribeClass(x::StdClass& cls);

    virtual void SetBodyName1(const std::u16string& name) { bodyName1_ = name; }
    virtual void SetBodyName2(const std::u16string& name) { bodyName2_ = name; }
    virtual void SetName(const std::u16string& name) { name_ = name; }
    virtual std::u16string GetBodyName1() const { return bodyName1_; }
    virtual std::u16string GetBodyName2() const { return bodyName2_; }
    virtual std::u16string GetName() const { return name_; }
    // Held by a strong handle.
    virtual void SetNode(Node* node);
    virtual void SetTransform(const x::Matrix4x4& matrix) { (void)matrix; }
    virtual void GetTransform(x::Matrix4x4& out) const { out = x::Matrix4x4::Identity; }
    virtual void Update() {}
    // Either body may be null.
    virtual void Attach(PhysicsBody* first, PhysicsBody* second)
    {
        (void)first;
        (void)second;
    }
    virtual void DebugDraw() {}

    Node* GetNode() const;

private:
    std::u16string name_;
    std::u16string bodyName1_;
    std::u16string bodyName2_;
    x::H<Node> node_;
};

// The kinds with a debug mesh of their own.
#define ZO_DRAWN_PHYSICS_JOINT(Class)                                                                                  \
    class Class : public x::ImplementType<Class, PhysicsJoint> {                                                       \
    public:                                                                                                            \
        static void DescribeClass(x::StdClass& cls);                                                                   \
        void DebugDraw() override;                                                                                     \
    };

ZO_DRAWN_PHYSICS_JOINT(BallAndSocketJoint)
ZO_DRAWN_PHYSICS_JOINT(HingeJoint)
ZO_DRAWN_PHYSICS_JOINT(UniversalJoint)
ZO_DRAWN_PHYSICS_JOINT(Hinge2Joint)
#undef ZO_DRAWN_PHYSICS_JOINT

// Its stops keep nothing without a simulation and report 0.
class SliderJoint : public x::ImplementType<SliderJoint, PhysicsJoint> {
public:
    static void DescribeClass(x::StdClass& cls);
    void DebugDraw() override;

    virtual void SetLoStop(float stop) { (void)stop; }
    virtual float GetLoStop() const { return 0; }
    virtual void SetHiStop(float stop) { (void)stop; }
    virtual float GetHiStop() const { return 0; }

    float DempfCoef = 0;       // damping
    float StiffnessCoef = 0;   // stiffness
};

// The kinds that draw nothing.
#define ZO_UNDRAWN_PHYSICS_JOINT(Class)                                                                                \
    class Class : public x::ImplementType<Class, PhysicsJoint> {                                                       \
    public:                                                                                                            \
        static void DescribeClass(x::StdClass& cls);                                                                   \
    };

ZO_UNDRAWN_PHYSICS_JOINT(FixedJoint)
ZO_UNDRAWN_PHYSICS_JOINT(EulerAngularMotor)
ZO_UNDRAWN_PHYSICS_JOINT(AxisAngularMotor)
#undef ZO_UNDRAWN_PHYSICS_JOINT

} // namespace zo
