#pragma once
#include "base/xClassBuilder.h"
#include "base/xContext.h"

namespace zo {

// The class tree of the rigid-body description: bodies with their masses, joints and
// motors between two bodies, the physics object that binds them to a scene and the
// process-wide server. Their properties and behaviour come with that description; here
// they are the classes that object files name.
class PhysicsMass : public x::ImplementType<PhysicsMass> {
public:
    static void DescribeClass(x::StdClass& cls);
};

// Abstract: nothing implements a body, so a body list read from a file stays empty.
class PhysicsBody : public x::ImplementType<PhysicsBody> {
public:
    ~PhysicsBody() override;   // out of line: it keeps the class's registration here
    static void DescribeClass(x::StdClass& cls);
};

class PhysicsJoint : public x::ImplementType<PhysicsJoint> {
public:
    static void DescribeClass(x::StdClass& cls);
};

class PhysicsObject : public x::ImplementType<PhysicsObject> {
public:
    static void DescribeClass(x::StdClass& cls);
};

class PhysicsServer : public x::ManipulatedSingleton<PhysicsServer> {
public:
    static void DescribeClass(x::StdClass& cls);
};

#define ZO_PHYSICS_JOINT_KIND(Class)                                                                                   \
    class Class : public x::ImplementType<Class, PhysicsJoint> {                                                       \
    public:                                                                                                            \
        static void DescribeClass(x::StdClass& cls);                                                                   \
    };

ZO_PHYSICS_JOINT_KIND(BallAndSocketJoint)
ZO_PHYSICS_JOINT_KIND(HingeJoint)
ZO_PHYSICS_JOINT_KIND(SliderJoint)
ZO_PHYSICS_JOINT_KIND(UniversalJoint)
ZO_PHYSICS_JOINT_KIND(Hinge2Joint)
ZO_PHYSICS_JOINT_KIND(FixedJoint)
ZO_PHYSICS_JOINT_KIND(EulerAngularMotor)
ZO_PHYSICS_JOINT_KIND(AxisAngularMotor)
#undef ZO_PHYSICS_JOINT_KIND

} // namespace zo
