// A physics object over a scene file: its nodes bound to bodies, joints and geometries
// by their maxNames, the joints attached to their bodies, and its object file.
#include "tests/engine/scene/PhysicsFixtures.h"
#include "tests/engine/scene/SceneFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MathTestSupport.h"

#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "base/xObjectXml.h"
#include "base/xStr.h"
#include "engine/scene/zoPhGeomKinds.h"
#include "engine/scene/zoPhysicsObjMatrixControl.h"
#include "engine/scene/zoPhysicsObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using physicstest::FindNode;
using physicstest::Placed;
using physicstest::RecordingBody;
using physicstest::RecordingGeom;
using physicstest::RecordingJoint;

// It both turns and moves, so multiplying by it from the wrong side gives another matrix. An
// identity here would hide such a mistake.
const x::Matrix4x4 kWorld = Placed(0.3f, 5, 0, -2);

// Makes a node with a plain MatrixC holding the matrix, or with no controller at all when the
// pointer is null. The second form is what makes Create fail further down.
x::H<zo::Node> PhysicsNamedNode(const std::u16string& maxName, const x::Matrix4x4* matrix)
{
    x::H<zo::Node> node(new zo::Node);
    node->maxName = maxName;
    node->name = maxName;
    if (matrix) {
        node->SetControl(x::H<zo::MatrixC>(new zo::MatrixC).GetPtr());
        // The temporary handle from the line above is gone by now, so the matrix is set through
        // the reference the node itself keeps.
        node->GetControl()->SetMatrix(*matrix);
    }
    return node;
}

// The scene as its writer saves it, with nodes whose physics controls no writer writes
// (chunk 908) appended at scene level.
void WritePhysicsScene(const test::TempFolder& folder, const std::string& file, zo::Scene& scene,
                const test::SffBuilder& physicsNodes = {})
{
    const scenetest::Bytes saved = scenetest::Saved(scene);
    const scenetest::Bytes appended = physicsNodes.Build();
    test::SffBuilder b;
    // The saved scene loses its first 7 bytes, because b puts its own start in front, and its last
    // 2, which close the scene chunk. With the chunk open again, whatever is appended next becomes
    // part of the scene.
    b.Raw(scenetest::Bytes(saved.begin() + 7, saved.end() - 2));
    // The appended nodes lose the same 7 leading bytes but keep their own closing ids. With the
    // default empty builder nothing is left to add. The Close on the next line then ends the scene
    // chunk that was opened up above.
    b.Raw(scenetest::Bytes(appended.begin() + 7, appended.end()));
    folder.Write(file, b.Close().Build());
}

class PhysicsObjectBinding : public physicstest::DataFolder {
protected:
    void SetUp() override
    {
        // The base comes first: it makes the temporary folder the current one and sets up the pack
        // manager through which files are found.
        DataFolder::SetUp();
        folder.MakeFolder("physics");
    }
};

// Follows one scene through Create and checks each way a node can end up: taken by a body, taken
// by a joint, left alone, used as a body's geometry, or joined to the group. Afterwards it checks
// the joints' bodies and one Update.
TEST_F(PhysicsObjectBinding, NodesBindByTheirMaxNames)
{
    // Each placement has its own angle and position, so a matrix that reached the wrong node would
    // not compare equal.
    const x::Matrix4x4 armAt = Placed(0.7f, 1, 2, 3), elbowAt = Placed(-0.2f, 4, 0, 0), legAt = Placed(1.1f, 0, -3, 1),
                       plainAt = Placed(0.4f, 9, 9, 9), geomAt = Placed(-0.9f, 0.5f, 1, 0),
                       loneAt = Placed(0.1f, -6, 0, 2);
    x::H<zo::Scene> scene(new zo::Scene);
    for (const auto& [name, at] : {std::pair{u"arm", &armAt}, {u"elbow", &elbowAt}, {u"plain", &plainAt},
                                   {u"Arm", &plainAt}, {u"twin", &elbowAt}})
        scene->GetRoot()->AddChild(PhysicsNamedNode(name, at).GetPtr());
    // The static tree is bound too.
    scene->GetStaticNode()->AddChild(PhysicsNamedNode(u"leg", &legAt).GetPtr());
    // These two nodes carry a geometry in their physics control, which the scene writer does not
    // produce, so they are built as raw chunks and appended to the saved scene.
    test::SffBuilder physicsNodes;
    physicstest::PhysicsNode(physicsNodes, u"armGeom", u"TestRecordingGeom", geomAt);
    physicstest::PhysicsNode(physicsNodes, u"loneGeom", u"TestRecordingGeom", loneAt);
    WritePhysicsScene(folder, "physics/arm.sff", *scene, physicsNodes);

    zo::PhysicsObject object;
    object.SceneFileName = u"physics\\arm.sff";
    // Only the arm names a geometry, so armGeom belongs to a body while loneGeom is left without
    // one.
    x::H<RecordingBody> arm = physicstest::Body(u"arm", u"armGeom"), leg = physicstest::Body(u"leg");
    object.Bodies = {arm, leg};
    // The joints cover the awkward cases: elbow names a body that does not exist, legJoint shares
    // its name with a body, and twin and twin2 compete for a single node.
    x::H<RecordingJoint> elbow = physicstest::Joint(u"elbow", u"arm", u"ghost"),
                         legJoint = physicstest::Joint(u"leg", u"leg", u"arm"), twin = physicstest::Joint(u"twin"),
                         twin2 = physicstest::Joint(u"twin");
    object.Joints = {elbow, legJoint, twin, twin2};
    object.Create(kWorld);

    zo::Node* root = object.GetRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(object.GetGroup(), nullptr);
    EXPECT_EQ(object.GetWorld(), kWorld);
    // ByName is a node taken by a body, JointOnly one taken by a joint because no body has the
    // name, and Unchanged one that nothing asks for. The last two are nodes that bring a geometry,
    // with and without a body that names it.
    enum Kind { ByName, JointOnly, Unchanged, GeomOfBody, GeomAlone };
    const struct {
        const char16_t* maxName;
        Kind kind;
        const x::Matrix4x4* at;
        RecordingBody* body;     // the body or joint that takes the node
        RecordingJoint* joint;
    } rows[] = {
        {u"arm", ByName, &armAt, arm.GetPtr(), nullptr},
        {u"elbow", JointOnly, &elbowAt, nullptr, elbow.GetPtr()},
        {u"twin", JointOnly, &elbowAt, nullptr, twin.GetPtr()},   // the first of the two
        {u"leg", ByName, &legAt, leg.GetPtr(), nullptr},          // a body before a joint of the name
        {u"plain", Unchanged, &plainAt, nullptr, nullptr},
        {u"Arm", Unchanged, &plainAt, nullptr, nullptr},          // another letter case is another name
        {u"armGeom", GeomOfBody, &geomAt, nullptr, nullptr},
        {u"loneGeom", GeomAlone, &loneAt, nullptr, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(x::ToNarrow(r.maxName));
        // The leg was added to the scene's static node and not to its root, so it is reached
        // through the body that took it. For this row the assertion below is what proves the
        // binding, as an unbound body would have no node.
        zo::Node* node = r.maxName == std::u16string(u"leg") ? leg->node.GetPtr() : FindNode(root, r.maxName);
        ASSERT_NE(node, nullptr);
        zo::MatrixC* control = node->GetControl();
        ASSERT_NE(control, nullptr);
        // Null for a node that kept its plain MatrixC, so each case asserts it for itself where it
        // needs the physics controller.
        auto* physics = x::DynamicCast<zo::PhysicsObjMatrixControl>(control);
        switch (r.kind) {
        case ByName:
        case JointOnly:
            // A new controller: the node's matrix M kept as the initial one, M x world set.
            ASSERT_NE(physics, nullptr);
            EXPECT_EQ(physics->GetGeom(), nullptr);
            EXPECT_EQ(physics->GetBindMatrix(), *r.at);
            // The node's matrix comes first and the world second. The arm at (1, 2, 3) is turned
            // by 0.3 and moved by (5, 0, -2), which puts it near (6.84, 2, 0.57). The other order
            // would turn the world's offset as well.
            test::ExpectNear(physics->GetMatrix(), *r.at * kWorld);
            EXPECT_TRUE(physics->IsChanged());
            if (r.body) {
                EXPECT_EQ(r.body->node.GetPtr(), node);
                // One call exactly: a body placed twice would restart from a matrix that already
                // has the world in it or do the work again.
                EXPECT_EQ(r.body->transforms, 1);
                // An exact comparison, since the body must be given the same matrix the controller
                // holds and not one computed separately.
                EXPECT_EQ(r.body->transform, physics->GetMatrix());
            } else {
                ASSERT_NE(r.joint, nullptr);
                EXPECT_EQ(r.joint->GetNode(), node);
                EXPECT_EQ(r.joint->transforms, 1);
                EXPECT_EQ(r.joint->transform, physics->GetMatrix());
            }
            break;
        case Unchanged:
            // The world placement does not reach these nodes: class and matrix are exactly as
            // saved, although the object was created at kWorld.
            EXPECT_EQ(control->GetClass(), zo::MatrixC::GetStaticClass());
            EXPECT_EQ(control->GetMatrix(), *r.at);
            break;
        case GeomOfBody: {
            // Wrapped in a transform for the body, which places the geometry relative to
            // itself: node x world x body^-1.
            ASSERT_NE(physics, nullptr);
            auto* geom = x::DynamicCast<RecordingGeom>(physics->GetGeom());
            ASSERT_NE(geom, nullptr);
            EXPECT_EQ(physics->GetBindMatrix(), geomAt);
            // The list holds the wrapper made for the arm's geometry. The lone geometry goes to
            // the group and is not counted here.
            ASSERT_EQ(object.GetGeomCount(), 1);
            auto* transform = x::DynamicCast<zo::PhGeomTransform>(object.GetGeom(0));
            ASSERT_NE(transform, nullptr);
            // The wrapper and the node's controller refer to the same geometry. The wrapper links
            // it to the body, and the controller keeps it with the node.
            EXPECT_EQ(transform->GetGeom(), geom);
            EXPECT_EQ(transform->GetBody(), arm.GetPtr());
            EXPECT_EQ(transform->GetNode(), node);
            EXPECT_EQ(geom->container, transform);
            // Invert works in place, so the body's world matrix is rebuilt here instead of
            // touching the one the body recorded.
            x::Matrix4x4 inverse = armAt * kWorld;
            inverse.Invert();
            EXPECT_EQ(geom->transforms, 1);
            // The world cancels out: geomAt x world x (armAt x world)^-1 is geomAt x armAt^-1. The
            // offset from the body is therefore the same wherever the object is created.
            test::ExpectNear(geom->transform, geomAt * kWorld * inverse);
            // The same thing read the other way: applying the body's transform to the offset puts
            // the geometry back at its place in the world.
            test::ExpectNear(geom->transform * arm->transform, geomAt * kWorld);
            break;
        }
        case GeomAlone: {
            // No body bears its name as GeomName: it joins the group, placed in the world.
            ASSERT_NE(physics, nullptr);
            auto* geom = x::DynamicCast<RecordingGeom>(physics->GetGeom());
            ASSERT_NE(geom, nullptr);
            EXPECT_EQ(geom->container, object.GetGroup());
            EXPECT_EQ(geom->GetNode(), node);
            // Without a body there is nothing to be relative to, so no inverse enters: the
            // geometry gets its full world placement, and its container is the group itself.
            test::ExpectNear(geom->transform, loneAt * kWorld);
            break;
        }
        }
    }
    // The body named leg took the node first, and the single twin node went to the first joint of
    // that name. A joint that loses out simply stays without a node; it is not an error.
    EXPECT_EQ(legJoint->GetNode(), nullptr);
    EXPECT_EQ(twin2->GetNode(), nullptr);
    EXPECT_EQ(object.GetGeomCount(), 1);

    // The joints are attached to the bodies they name; a name without a body gives null.
    using Pair = std::pair<zo::PhysicsBody*, zo::PhysicsBody*>;
    EXPECT_EQ(elbow->attached, (std::vector<Pair>{{arm.GetPtr(), nullptr}}));
    // Attaching does not depend on having a node: legJoint and twin2 got none and are still
    // attached, once each.
    EXPECT_EQ(legJoint->attached, (std::vector<Pair>{{leg.GetPtr(), arm.GetPtr()}}));
    EXPECT_EQ(twin2->attached, (std::vector<Pair>{{nullptr, nullptr}}));

    // Updated, the bound nodes stand where their bodies were put.
    object.Update();
    // One Update of the object reaches its bodies and joints once each.
    EXPECT_EQ(arm->updates, 1);
    EXPECT_EQ(elbow->updates, 1);
    test::ExpectNear(FindNode(root, u"arm")->GetWorldMatrix(), armAt * kWorld);
    EXPECT_FALSE(FindNode(root, u"arm")->IsStatic());
}

// Binding goes node by node and is not undone on failure. The nodes are first, bare and after, and
// the exception comes at bare: what was bound before it stays bound, and what comes after it is
// untouched.
TEST_F(PhysicsObjectBinding, ABoundNameWithoutAControllerEndsCreateWhereItStands)
{
    const x::Matrix4x4 at = Placed(0.5f, 1, 1, 1);
    x::H<zo::Scene> scene(new zo::Scene);
    for (const auto& [name, matrix] : {std::pair{u"first", &at}, {u"bare", nullptr}, {u"after", &at}})
        scene->GetRoot()->AddChild(PhysicsNamedNode(name, matrix).GetPtr());
    WritePhysicsScene(folder, "physics/bare.sff", *scene);

    // The missing controller is hit once through a body's name and once through a joint's, since
    // either can claim a node.
    for (bool jointTakesIt : {false, true}) {
        SCOPED_TRACE(jointTakesIt ? "a joint's name" : "a body's name");
        zo::PhysicsObject object;
        object.SceneFileName = u"physics\\bare.sff";
        // The joint names the existing body first, so it would be attached to something if Create
        // got that far. Its empty list at the end shows that attaching waits until all nodes are
        // bound.
        x::H<RecordingJoint> joint = physicstest::Joint(jointTakesIt ? u"bare" : u"j", u"first");
        object.Bodies = {physicstest::Body(u"first"), physicstest::Body(jointTakesIt ? u"b" : u"bare"),
                         physicstest::Body(u"after")};
        object.Joints = {joint};
        try {
            object.Create(kWorld);
            // Reached when Create returns normally; without it a missing exception would let the
            // test pass.
            ADD_FAILURE() << "bound without a controller";
        } catch (const x::Exception& e) {
            // The whole text is compared. It says that the node has no matrix controller.
            EXPECT_EQ(e.GetText(), u"В узле отсутствует контроллер матрицы");
            EXPECT_EQ(e.GetCode(), 0);
        }
        // The loaded scene is kept after the failure. The lookups below depend on it, hence the
        // assertion.
        ASSERT_NE(object.GetRoot(), nullptr);
        EXPECT_NE(x::DynamicCast<zo::PhysicsObjMatrixControl>(FindNode(object.GetRoot(), u"first")->GetControl()),
                  nullptr);
        // A body named after exists, so this node would have been given a new controller if
        // binding had gone on past the failure.
        EXPECT_EQ(FindNode(object.GetRoot(), u"after")->GetControl()->GetClass(), zo::MatrixC::GetStaticClass());
        EXPECT_EQ(FindNode(object.GetRoot(), u"bare")->GetControl(), nullptr);
        EXPECT_TRUE(joint->attached.empty());
    }
}

TEST(PhysicsObjectFinders, NamesCompareWholeAndInTheirCase)
{
    // The finders work on the lists alone, so neither a scene nor Create is needed here.
    zo::PhysicsObject object;
    // The backslash is there to show that a name is not taken for a path: neither the part before
    // it nor another letter case matches, and a trailing space makes a different name.
    x::H<RecordingBody> cue = physicstest::Body(u"Cue\\tip"), ball = physicstest::Body(u"ball");
    object.Bodies = {cue, ball, physicstest::Body(u"ball")};
    x::H<RecordingJoint> hinge = physicstest::Joint(u"hinge"), again = physicstest::Joint(u"hinge");
    object.Joints = {hinge, again};
    const struct {
        const char16_t* name;
        zo::PhysicsBody* body;
        zo::PhysicsJoint* joint;
    } cases[] = {
        {u"Cue\\tip", cue.GetPtr(), nullptr},
        {u"cue\\tip", nullptr, nullptr},
        {u"CUE\\TIP", nullptr, nullptr},
        {u"Cue", nullptr, nullptr},
        {u"Cue\\tip ", nullptr, nullptr},
        {u"ball", ball.GetPtr(), nullptr},   // the first of two
        {u"hinge", nullptr, hinge.GetPtr()},
        {u"Hinge", nullptr, nullptr},
        {u"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(x::ToNarrow(c.name));
        // The two lists are searched separately: hinge is found as a joint and not as a body, and
        // ball the other way round. Of two equal names the first in the list wins.
        EXPECT_EQ(object.FindBody(c.name), c.body);
        EXPECT_EQ(object.FindJoint(c.name), c.joint);
    }
    EXPECT_EQ(object.GetBodyCount(), 3);
    EXPECT_EQ(object.GetBody(1), ball.GetPtr());
    EXPECT_EQ(object.GetJoint(1), again.GetPtr());
    // 3 is the first index past the bodies and also lies past the two joints. There are no
    // geometries before Create, so for them any index is outside.
    for (int32_t outside : {-1, 3, 1 << 30}) {
        EXPECT_EQ(object.GetBody(outside), nullptr);
        EXPECT_EQ(object.GetJoint(outside), nullptr);
        EXPECT_EQ(object.GetGeom(outside), nullptr);
    }
}

class PhysicsObjectFile : public physicstest::DataFolder {};

// The scene file named here is not written to the folder: loading an object file keeps the scene's
// name and leaves opening it to Create.
TEST_F(PhysicsObjectFile, AnObjectFileNamesItsSceneBodiesAndJoints)
{
    // The capture has to exist before the object is loaded, because the complaints about misplaced
    // elements are logged during loading.
    test::LogCapture log;
    folder.Write("arm.xml",
                 "<PhysicsObject SceneFileName='physics\\arm.sff'>"
                 "<Bodies>"
                 "<TestRecordingBody Name='arm' GeomName='armGeom'>"
                 "<Mass><PhysicsMass Mass='2.5' MassCenter='(0, 1, 0)' Inertia='(2, 0, 0, 0, 2, 0, 0, 0, 2)'/></Mass>"
                 "</TestRecordingBody>"
                 "<PhysicsMass/>"
                 "<PhysicsBody/>"
                 "</Bodies>"
                 "<Joints>"
                 "<SliderJoint Name='slide' BodyName1='arm' BodyName2='leg' LoStop='3' HiStop='4' DempfCoef='0.5' "
                 "StiffnessCoef='0.25'/>"
                 "<HingeJoint Name='hinge'/>"
                 "<TestRecordingBody Name='stray'/>"
                 "</Joints>"
                 "</PhysicsObject>");
    x::H<zo::PhysicsObject> object = x::LoadObject<zo::PhysicsObject>(u"arm.xml");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->SceneFileName, u"physics\\arm.sff");
    // Of the three elements under Bodies one remains. PhysicsMass is of the wrong class, and
    // PhysicsBody is registered but cannot be created. Neither stops the elements after it from
    // being read.
    ASSERT_EQ(object->GetBodyCount(), 1);
    zo::PhysicsBody* arm = object->GetBody(0);
    EXPECT_EQ(arm->GetName(), u"arm");
    EXPECT_EQ(arm->GetGeomName(), u"armGeom");
    ASSERT_NE(arm->GetMass(), nullptr);
    EXPECT_EQ(arm->GetMass()->Mass, 2.5f);
    EXPECT_EQ(arm->GetMass()->MassCenter, (x::Vector3_<float>{0, 1, 0}));
    EXPECT_EQ(arm->GetMass()->Inertia, (x::Matrix3x3{2, 0, 0, 0, 2, 0, 0, 0, 2}));
    // The stray body between the joints is dropped in the same way, and both real joints keep
    // their order.
    ASSERT_EQ(object->GetJointCount(), 2);
    auto* slide = x::DynamicCast<zo::SliderJoint>(object->GetJoint(0));
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->GetName(), u"slide");
    EXPECT_EQ(slide->GetBodyName1(), u"arm");
    EXPECT_EQ(slide->GetBodyName2(), u"leg");
    // The file gives 3 and 4, yet both read back as 0, while the two coefficients below are kept
    // as given.
    EXPECT_EQ(slide->GetLoStop(), 0.0f);   // no simulation keeps the stops
    EXPECT_EQ(slide->GetHiStop(), 0.0f);
    EXPECT_EQ(slide->DempfCoef, 0.5f);
    EXPECT_EQ(slide->StiffnessCoef, 0.25f);
    EXPECT_EQ(object->GetJoint(1)->GetClass()->GetName(), u"HingeJoint");
    const std::vector<std::u16string>& lines = log.Lines();
    // The whole line must match, with its prefix and line break. It names the class the list
    // expects and then the one that was found.
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"^3'PhysicsBody' : expected, but 'PhysicsMass' found\n"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        u"^3'PhysicsJoint' : expected, but 'TestRecordingBody' found\n"),
              lines.end());

    // A fresh mass is one unit at the origin with the identity for its inertia.
    zo::PhysicsMass mass;
    EXPECT_EQ(mass.Mass, 1.0f);
    EXPECT_EQ(mass.MassCenter, (x::Vector3_<float>{0, 0, 0}));
    EXPECT_EQ(mass.Inertia, x::Matrix3x3());
}

// Compares the registered members with the tables below by name, type, description and position,
// so renaming, reordering or dropping one is noticed.
TEST(PhysicsRegistrations, MembersInOrderWithTheirDescriptions)
{
    struct Member {
        const char16_t* name;
        const char16_t* type;   // null: a child object
        const char16_t* description;
    };
    // Inherited members count and come first: SliderJoint starts with the three of PhysicsJoint
    // and adds four, seven in all, and each shape starts with BodyName and Name.
    const struct {
        const char16_t* className;
        std::vector<Member> members;
        std::vector<const char16_t*> methods;
    } classes[] = {
        {u"PhysicsServer",
         {{u"showObjects", u"bool", u""}, {u"showBodiesAndJoints", u"bool", u""}, {u"showGeoms", u"bool", u""}},
         {}},
        {u"PhysicsObject",
         {{u"SceneFileName", u"string", u""}, {u"Bodies", nullptr, u""}, {u"Joints", nullptr, u""}},
         {u"AddBodies", u"AddJoints"}},
        {u"PhysicsBody",
         {{u"Name", u"string", u""}, {u"GeomName", u"string", u"имя объекта - геометрии"},
          {u"Mass", nullptr, u"параметры массы тела"}},
         {u"AddMass"}},
        {u"PhysicsMass",
         {{u"Mass", u"float", u"масса"}, {u"MassCenter", u"Vector3", u"Центр массы в локальной СК"},
          {u"Inertia", u"Matrix3x3", u"матрица момента инерции"}},
         {}},
        {u"PhysicsJoint",
         {{u"BodyName1", u"string", u""}, {u"BodyName2", u"string", u""}, {u"Name", u"string", u""}},
         {}},
        {u"SliderJoint",
         {{u"BodyName1", u"string", u""}, {u"BodyName2", u"string", u""}, {u"Name", u"string", u""},
          {u"LoStop", u"float", u""}, {u"HiStop", u"float", u""}, {u"DempfCoef", u"float", u""},
          {u"StiffnessCoef", u"float", u""}},
         {}},
        {u"PhSphere", {{u"BodyName", u"string", u""}, {u"Name", u"string", u""}, {u"Radius", u"float", u""}}, {}},
        {u"PhBox", {{u"BodyName", u"string", u""}, {u"Name", u"string", u""}, {u"Halfsize", u"Vector3", u""}}, {}},
        {u"PhCappedCylinder",
         {{u"BodyName", u"string", u""}, {u"Name", u"string", u""}, {u"Radius", u"float", u""},
          {u"Length", u"float", u""}},
         {}},
        {u"PhRay",
         {{u"BodyName", u"string", u""}, {u"Name", u"string", u""}, {u"Start", u"Vector3", u""},
          {u"Dir", u"Vector3", u""}, {u"Length", u"float", u""}},
         {}},
        {u"PhTriangleMesh", {{u"BodyName", u"string", u""}, {u"Name", u"string", u""}}, {}},
        {u"HingeJoint",
         {{u"BodyName1", u"string", u""}, {u"BodyName2", u"string", u""}, {u"Name", u"string", u""}},
         {}},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(x::ToNarrow(c.className));
        x::Class* cls = x::ClassRegistry::Instance().FindClass(c.className);
        ASSERT_NE(cls, nullptr);
        // Plain properties and child objects are registered in two separate lists. PhysicsObject,
        // for example, has one property and two children.
        std::vector<std::u16string> properties, children;
        for (const Member& m : c.members)
            (m.type ? properties : children).push_back(m.name);
        // The counts are asserted before the lists are indexed, and they also catch a registered
        // member that the table lacks.
        ASSERT_EQ(cls->GetPropertyCount(), int32_t(properties.size()));
        ASSERT_EQ(cls->GetChildPropertyCount(), int32_t(children.size()));
        // Each list has its own running index. The order is therefore checked within the
        // properties and within the children, but not between the two.
        int32_t p = 0, k = 0;
        for (const Member& m : c.members) {
            SCOPED_TRACE(x::ToNarrow(m.name));
            if (m.type) {
                x::ClassProperty* property = cls->GetProperty(p++);
                EXPECT_EQ(property->GetName(), m.name);
                EXPECT_EQ(property->GetTypeName(), m.type);
                EXPECT_EQ(property->GetDescription(), m.description);
            } else {
                x::ChildProperty* child = cls->GetChildProperty(k++);
                EXPECT_EQ(child->GetName(), m.name);
                EXPECT_EQ(child->GetDescription(), m.description);
            }
        }
        // Each listed child member has a method that adds objects to it; the check is by name and
        // does not call it.
        for (const char16_t* method : c.methods)
            EXPECT_NE(cls->FindMethod(method), nullptr) << x::ToNarrow(method);
    }
}

} // namespace
