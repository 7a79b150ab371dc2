/*
 * Registers the physics classes by name and without properties; the body is registered as
 * abstract, the others with a factory.
 */
#include "engine/scene/zoPhysicsClasses.h"

namespace zo {

// The u"" before #Class joins the stringized name into one UTF-16 literal, so the registered name
// matches the class's spelling.
#define ZO_PHYSICS_CLASS(Class)                                                                                        \
    void Class::DescribeClass(x::StdClass& cls) { cls.Register(u"" #Class, &x::NewObject<Class>); }

ZO_PHYSICS_CLASS(PhysicsMass)
ZO_PHYSICS_CLASS(PhysicsJoint)
ZO_PHYSICS_CLASS(PhysicsObject)
ZO_PHYSICS_CLASS(PhysicsServer)
ZO_PHYSICS_CLASS(BallAndSocketJoint)
ZO_PHYSICS_CLASS(HingeJoint)
ZO_PHYSICS_CLASS(SliderJoint)
ZO_PHYSICS_CLASS(UniversalJoint)
ZO_PHYSICS_CLASS(Hinge2Joint)
ZO_PHYSICS_CLASS(FixedJoint)
ZO_PHYSICS_CLASS(EulerAngularMotor)
ZO_PHYSICS_CLASS(AxisAngularMotor)
#undef ZO_PHYSICS_CLASS

PhysicsBody::~PhysicsBody() = default;

void PhysicsBody::DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"PhysicsBody"); }

} // namespace zo
