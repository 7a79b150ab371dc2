/*
 * Registers the joint classes and draws those that have a debug mesh. DebugDraw of such a joint
 * hands a pointer to one of the physics server's drawing methods to a shared helper, which asks
 * the joint for its transform and calls the server through that pointer. The joint's node is kept
 * in a handle, while its bodies are known here only by name.
 */
#include "engine/scene/zoPhysicsJoint.h"

#include "base/xColor.h"
#include "engine/scene/zoNode.h"
#include "engine/scene/zoPhysicsBody.h"
#include "engine/scene/zoPhysicsServer.h"

namespace zo {

namespace {

using JointDraw = void (PhysicsServer::*)(const x::Matrix4x4&, const x::Color4_<float>&);

// The joint's mesh, white and opaque, where the joint stands.
void DrawJointMesh(const PhysicsJoint& joint, JointDraw draw)
{
    PhysicsServer* server = GetPhysicsServer();
    // Without a server the joint is skipped silently.
    if (!server)
        return;
    x::Matrix4x4 matrix;
    // The call is virtual: a derived joint that overrides it is drawn where it reports itself to
    // be.
    joint.GetTransform(matrix);
    (server->*draw)(matrix, x::Color4_<float>(1, 1, 1, 1));
}

} // namespace

PhysicsJoint::~PhysicsJoint() = default;

void PhysicsJoint::SetNode(Node* node)
{
    // Setting the node already held leaves the handle untouched; null empties it.
    if (node_.GetPtr() != node)
        node_ = node;
}

Node* PhysicsJoint::GetNode() const { return node_.GetPtr(); }

void PhysicsJoint::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PhysicsJoint", &x::NewObject<PhysicsJoint>);
    // The accessors are virtual, so a derived joint that overrides them also governs what the
    // properties read and write.
    cls.AddProtectedProperty(u"BodyName1", &PhysicsJoint::GetBodyName1, &PhysicsJoint::SetBodyName1);
    cls.AddProtectedProperty(u"BodyName2", &PhysicsJoint::GetBodyName2, &PhysicsJoint::SetBodyName2);
    cls.AddProtectedProperty(u"Name", &PhysicsJoint::GetName, &PhysicsJoint::SetName);
}

// Draw is pasted in as the server method's name, so each row below fixes its class's mesh at
// compile time.
#define ZO_JOINT_DRAWS(Class, Draw)                                                                                    \
    void Class::DebugDraw() { DrawJointMesh(*this, &PhysicsServer::Draw); }                                           \
    void Class::DescribeClass(x::StdClass& cls) { cls.Register(u"" #Class, &x::NewObject<Class>); }

//             joint class             the server's drawing of its mesh
ZO_JOINT_DRAWS(BallAndSocketJoint,     DrawBallAndSocketJoint)
ZO_JOINT_DRAWS(HingeJoint,             DrawHingeJoint)
ZO_JOINT_DRAWS(UniversalJoint,         DrawUniversalJoint)
ZO_JOINT_DRAWS(Hinge2Joint,            DrawHinge2Joint)
#undef ZO_JOINT_DRAWS

void SliderJoint::DebugDraw() { DrawJointMesh(*this, &PhysicsServer::DrawSliderJoint); }

// Written out instead of using the macro above, which registers no properties. The stops go
// through accessors, the two coefficients straight to their fields.
void SliderJoint::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SliderJoint", &x::NewObject<SliderJoint>);
    cls.AddProtectedProperty(u"LoStop", &SliderJoint::GetLoStop, &SliderJoint::SetLoStop);
    cls.AddProtectedProperty(u"HiStop", &SliderJoint::GetHiStop, &SliderJoint::SetHiStop);
    cls.AddPublicProperty(u"DempfCoef", &SliderJoint::DempfCoef);
    cls.AddPublicProperty(u"StiffnessCoef", &SliderJoint::StiffnessCoef);
}

// These inherit the empty DebugDraw of PhysicsJoint and need only their registration.
#define ZO_JOINT_DRAWS_NOTHING(Class)                                                                                  \
    void Class::DescribeClass(x::StdClass& cls) { cls.Register(u"" #Class, &x::NewObject<Class>); }

ZO_JOINT_DRAWS_NOTHING(FixedJoint)
ZO_JOINT_DRAWS_NOTHING(EulerAngularMotor)
ZO_JOINT_DRAWS_NOTHING(AxisAngularMotor)
#undef ZO_JOINT_DRAWS_NOTHING

} // namespace zo
