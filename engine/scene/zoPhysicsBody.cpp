/*
 * Describes the mass and the abstract body to the class system, so that their properties can be
 * reached by name. A body's mass and name go through its virtual accessors, so each derived body
 * decides how it stores them.
 */
#include "engine/scene/zoPhysicsBody.h"

namespace zo {

void PhysicsMass::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PhysicsMass", &x::NewObject<PhysicsMass>);
    cls.AddPublicProperty(u"Mass", &PhysicsMass::Mass, u"масса");
    cls.AddPublicProperty(u"MassCenter", &PhysicsMass::MassCenter, u"Центр массы в локальной СК");
    cls.AddPublicProperty(u"Inertia", &PhysicsMass::Inertia, u"матрица момента инерции");
}

PhysicsBody::~PhysicsBody() = default;

void PhysicsBody::DescribeClass(x::StdClass& cls)
{
    // No factory is given, because the pure virtual methods leave nothing to instantiate.
    cls.RegisterAbstract(u"PhysicsBody");
    cls.AddProtectedChildHandle(u"Mass", &PhysicsBody::GetMass, &PhysicsBody::SetMass, u"параметры массы тела");
    cls.AddProtectedProperty(u"Name", &PhysicsBody::GetName, &PhysicsBody::SetName);
    cls.AddPublicProperty(u"GeomName", &PhysicsBody::GeomName, u"имя объекта - геометрии");
}

} // namespace zo
