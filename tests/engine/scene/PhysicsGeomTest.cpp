// The physics geometry descriptions, their group, the physics matrix controller read from
// a node's physics control chunk, and the class tree of the rigid-body description.
#include "tests/engine/scene/NodeFixtures.h"
#include "tests/engine/scene/sff/SffTestSupport.h"
#include "tests/support/SffBuilder.h"

#include "base/xException.h"
#include "engine/scene/zoPhGeom.h"
#include "engine/scene/zoPhGeomKinds.h"
#include "engine/scene/zoPhysicsBody.h"
#include "engine/scene/zoPhysicsJoint.h"
#include "engine/scene/zoPhysicsObject.h"
#include "engine/scene/zoPhysicsServer.h"
#include "engine/scene/zoPhysicsObjMatrixControl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sfftest::Bytes;

// Loads one node out of the bytes a builder gave. Exceptions from the reader pass through, which
// is what ErrorOf relies on.
x::H<zo::Node> ReadNode(const Bytes& bytes)
{
    auto reader = sfftest::ReaderOver(bytes);
    // The node's own id has to be taken off the stream first: LoadChunks continues from inside the
    // node chunk.
    reader->ReadChunkId();
    x::H<zo::Node> node(new zo::Node);
    node->LoadChunks(*reader);
    return node;
}

// Gives the text of the x::Exception that loading raises, or the marker "(none)" when the node
// loads. Other exception types are not caught here and fail the test that called it.
std::u16string ErrorOf(const Bytes& bytes)
{
    try {
        ReadNode(bytes);
    } catch (const x::Exception& e) {
        return e.GetText();
    }
    return u"(none)";
}

// A node chunk holding one physics control chunk with the class name, its parameter
// floats and the matrix (translation t).
Bytes NodeWithPhysicsControl(const std::u16string& className, float t, int parameters = 0)
{
    test::SffBuilder b;
    // The order here is the order the control is read in: class name, the geometry's own floats,
    // the matrix. The first Close below ends the control chunk, the second the node chunk.
    b.Id(zo::NodeID).Id(zo::PhysicsControlID).WideString(className);
    for (int i = 0; i < parameters; ++i)
        b.Float(0.5f);
    // The translation sits in the last row and differs on each axis, so a mixed-up axis shows: t =
    // 4 gives (4, 8, 12).
    b.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t, 2 * t, 3 * t, 1});
    b.Close().Close();
    return b.Build();
}

TEST(PhysicsControl, NodeKeepsTheGeometryAndMatrixAndItsCloneAPlainMatrixC)
{
    // The float counts must match what each class reads for itself. One too many or too few would
    // shift the matrix that follows, and the translation checks below would fail.
    const struct {
        const char16_t* className;
        const char* kind;
        int parameters;   // the floats of its block
    } cases[] = {
        {u"PhSphere", "PhSphere", 1}, {u"PhBox", "PhBox", 3}, {u"PhCappedCylinder", "PhCappedCylinder", 2},
        {u"PhGeomGroup", "PhGeomGroup", 0}, {u"PhGeom", "PhGeom", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        x::H<zo::Node> node = ReadNode(NodeWithPhysicsControl(c.className, 4, c.parameters));
        auto* control = x::DynamicCast<zo::PhysicsObjMatrixControl>(node->GetControl());
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->GetGeom(), nullptr);
        EXPECT_EQ(control->GetGeom()->GetClass()->GetName(), std::u16string(c.className));
        // The controller counts as changed straight after loading, before the node has been
        // updated once.
        EXPECT_TRUE(control->IsChanged());
        EXPECT_EQ(control->GetMatrix().m[3][0], 4);
        EXPECT_EQ(control->GetMatrix().m[3][2], 12);
        // Loading fills the current matrix and leaves the bind matrix at identity. It is the
        // binding done by a PhysicsObject that stores a node's matrix there.
        EXPECT_EQ(control->GetBindMatrix(), x::Matrix4x4::Identity);
        node->Update();
        EXPECT_EQ(node->GetWorldPosition(), (x::Vector3_<float>{4, 8, 12}));

        // The copy gets a plain MatrixC holding the same matrix, so the geometry stays with the
        // original node and is not shared between the two.
        x::H<zo::Node> copy(static_cast<zo::Node*>(node->Clone()));
        ASSERT_NE(copy->GetControl(), nullptr);
        EXPECT_EQ(copy->GetControl()->GetClass(), zo::MatrixC::GetStaticClass());
        EXPECT_EQ(x::DynamicCast<zo::PhysicsObjMatrixControl>(copy->GetControl()), nullptr);
        EXPECT_EQ(copy->GetControl()->GetMatrix(), control->GetMatrix());
    }
}

// The names mix registered classes outside the PhGeom tree with an unknown one and an empty one.
// All of them must be treated alike: no geometry is made and no parameter bytes are consumed for
// it.
TEST(PhysicsControl, ClassesThatAreNoGeometryAreNeverMade)
{
    // The name's class is not made: its payload is taken for the matrix, and the chunk
    // ends where the close id is missing.
    for (const char16_t* name : {u"Node", u"NodeGroup", u"NoSuchClass", u"", u"PhysicsObjMatrixControl"}) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
        test::SffBuilder b;
        // With this float there are 17 where the matrix takes 16. The matrix swallows the 7 and
        // the next fifteen floats, and the final 1 is left standing where the close id is
        // expected.
        b.Id(zo::NodeID).Id(zo::PhysicsControlID).WideString(name).Float(7);   // a geometry's parameter
        b.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1});
        b.Close().Close();
        const std::u16string error = ErrorOf(b.Build());
        EXPECT_NE(error.find(u"CloseID not found"), std::u16string::npos) << std::string(error.begin(), error.end());
    }
    // Without the parameter the matrix is read and the node takes the controller bare.
    x::H<zo::Node> node = ReadNode(NodeWithPhysicsControl(u"Node", 1));
    auto* control = x::DynamicCast<zo::PhysicsObjMatrixControl>(node->GetControl());
    ASSERT_NE(control, nullptr);
    // An unusable class name costs the node its geometry but not its placement: the controller is
    // still made, and with t = 1 its y translation is 2.
    EXPECT_EQ(control->GetGeom(), nullptr);
    EXPECT_EQ(control->GetMatrix().m[3][1], 2);
}

// Both streams break off inside the control chunk, one after the geometry's parameters and one
// inside the class name. Loading must end in an exception instead of a half-read node.
TEST(PhysicsControl, TruncatedChunksFailWithTheReadersError)
{
    test::SffBuilder b;
    // PhBox takes these three floats as its parameters, so the data runs out at the matrix.
    b.Id(zo::NodeID).Id(zo::PhysicsControlID).WideString(u"PhBox").Floats({1, 0, 0});
    EXPECT_NE(ErrorOf(b.Build()).find(u"Invalid size"), std::u16string::npos);
    test::SffBuilder name;
    name.Id(zo::NodeID).Id(zo::PhysicsControlID).Byte(0x85).Byte('P');
    // Here it is enough that some x::Exception is raised; its wording is left open.
    EXPECT_NE(ErrorOf(name.Build()), u"(none)");
}

TEST(PhGeomGroup, AnswersItsChildrenInOrderAndNullOutside)
{
    x::H<zo::PhGeomGroup> group(new zo::PhGeomGroup);
    EXPECT_EQ(group->GetChildCount(), 0);
    EXPECT_EQ(group->GetChild(0), nullptr);
    // The handles keep the children alive beside the group's own list, so the pointers compared
    // below stay valid.
    x::H<zo::PhGeom> a(new zo::PhSphere), b(new zo::PhBox), c(new zo::PhRay);
    for (const auto& child : {a, b, c})
        group->childs.push_back(child);
    EXPECT_EQ(group->GetChildCount(), 3);
    EXPECT_EQ(group->GetChild(0), a.GetPtr());
    EXPECT_EQ(group->GetChild(1), b.GetPtr());
    EXPECT_EQ(group->GetChild(2), c.GetPtr());
    // Three children have the indices 0 to 2, so 3 is the first index past the end. It and -1 give
    // null instead of reading outside the list.
    EXPECT_EQ(group->GetChild(3), nullptr);
    EXPECT_EQ(group->GetChild(-1), nullptr);
    // Joining a geometry that is already in the list leaves the count at three.
    group->Join(a.GetPtr());
    EXPECT_EQ(group->GetChildCount(), 3);

    // Filled through its reflected list.
    x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(u"PhGeomGroup"));
    // Object files create the group by its class name, so the registry has to give a real
    // PhGeomGroup whose class offers the method that adds children.
    ASSERT_NE(x::DynamicCast<zo::PhGeomGroup>(made.GetPtr()), nullptr);
    EXPECT_NE(made->GetClass()->FindMethod(u"AddChilds"), nullptr);
}

TEST(PhGeom, BaseKeepsNamesAndTheNode)
{
    zo::PhGeom geom;
    geom.SetBodyName(u"cue");
    EXPECT_EQ(geom.GetBodyName(), u"cue");
    geom.name = u"tip";
    EXPECT_EQ(geom.GetName(), u"tip");
    x::H<zo::Node> node(new zo::Node);
    geom.SetNode(node.GetPtr());
    EXPECT_EQ(geom.GetNode(), node.GetPtr());
    // Held weakly: the node's controller holds the geometry, which must not keep the node.
    EXPECT_EQ(node->GetRefCount(), 1);
    geom.SetNode(nullptr);
    EXPECT_EQ(geom.GetNode(), nullptr);
    geom.SetNode(node.GetPtr());
    // This drops the last reference and destroys the node. The weak link must then answer null
    // rather than a dangling pointer.
    node = nullptr;
    EXPECT_EQ(geom.GetNode(), nullptr);
    // Starting from zero proves that GetTransform writes the identity itself; a function that left
    // its argument alone would be noticed.
    x::Matrix4x4 m = x::Matrix4x4::Zero;
    geom.GetTransform(m);
    EXPECT_EQ(m, x::Matrix4x4::Identity);
    EXPECT_EQ(geom.GetBody(), nullptr);
    EXPECT_EQ(geom.GetChildCount(), 0);
    EXPECT_EQ(geom.GetChild(0), nullptr);
    EXPECT_NE(geom.GetClass()->FindProperty(u"BodyName"), nullptr);
    EXPECT_NE(geom.GetClass()->FindProperty(u"Name"), nullptr);
}

TEST(PhysicsClasses, ClassTreeCensus)
{
    // The base is the one the class registry knows, which is what lookups and object files go by.
    // PhysicsBody is registered but cannot be created, since a simulation has to supply the
    // implementation.
    const struct {
        const char16_t* name;
        const char16_t* base;   // null: none
        bool creatable;
    } classes[] = {
        {u"PhGeom", nullptr, true},
        {u"PhSphere", u"PhGeom", true},
        {u"PhBox", u"PhGeom", true},
        {u"PhCappedCylinder", u"PhGeom", true},
        {u"PhCylinder", u"PhGeom", true},
        {u"PhGeomTransform", u"PhGeom", true},
        {u"PhRay", u"PhGeom", true},
        {u"PhTriangleMesh", u"PhGeom", true},
        {u"PhGeomGroup", u"PhGeom", true},
        {u"PhysicsObjMatrixControl", u"MatrixC", true},
        {u"PhysicsMass", nullptr, true},
        {u"PhysicsBody", nullptr, false},
        {u"PhysicsJoint", nullptr, true},
        {u"PhysicsObject", nullptr, true},
        {u"PhysicsServer", u"ManipulatedContext", true},
        {u"BallAndSocketJoint", u"PhysicsJoint", true},
        {u"HingeJoint", u"PhysicsJoint", true},
        {u"SliderJoint", u"PhysicsJoint", true},
        {u"UniversalJoint", u"PhysicsJoint", true},
        {u"Hinge2Joint", u"PhysicsJoint", true},
        {u"FixedJoint", u"PhysicsJoint", true},
        {u"EulerAngularMotor", u"PhysicsJoint", true},
        {u"AxisAngularMotor", u"PhysicsJoint", true},
        {u"NodeGroup", nullptr, true},
        {u"SoundNode", u"Node", true},
    };
    x::ClassRegistry& registry = x::ClassRegistry::Instance();
    for (const auto& c : classes) {
        const std::u16string name = c.name;
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        x::Class* cls = registry.FindClass(name);
        ASSERT_NE(cls, nullptr);
        if (c.base) {
            // An assertion, because GetBase(0) on the next line needs a base to be there.
            ASSERT_EQ(cls->GetBaseCount(), 1);
            EXPECT_EQ(cls->GetBase(0)->GetName(), std::u16string(c.base));
        } else {
            EXPECT_EQ(cls->GetBaseCount(), 0);
        }
        x::H<x::ManipulatedObject> object(registry.CreateObject(name));
        // A class that cannot be created gives null instead of an error, so the result is compared
        // with the flag both ways.
        EXPECT_EQ(object != nullptr, c.creatable);
        if (object) {
            // Compares pointers: the object must report the very class the registry found, not
            // another one of the same name.
            EXPECT_EQ(object->GetClass(), cls);
        }
    }
    EXPECT_EQ(registry.FindClass(u"PhCCylinder"), nullptr) << "known by its file name only";
}

} // namespace
