// A game object on its node: culling by its box against the camera's frustum, the box's
// edges with "gfx:showBBoxes", clones that share the box, notifications passed up and
// down, and the matrix controller that takes a node over.
#include "tests/game/objects/ObjectsFixture.h"

#include "engine/scene/sff/zoDebugPanel.h"
#include "engine/scene/zoCamera.h"
#include "game/objects/game_obj_matrix_control.h"
#include "game/objects/game_obj_registry.h"

#include <cmath>

namespace {

using objtest::NodeWithObject;
using objtest::ObjectOf;
using objtest::Translate;
using objtest::V3;

// A notification of one kind, counting its receivers in order.
struct CountedNotification : x::Notification {
    uint32_t GetKind() const override { return 5; }
};

class Counting : public g::GameObject {
public:
    using g::GameObject::GameObject;
    bool Notify(const x::Notification& notification) override
    {
        order().push_back(this);
        return g::GameObject::Notify(notification);
    }
    static std::vector<Counting*>& order()
    {
        static std::vector<Counting*> seen;
        return seen;
    }
};

class Culling : public objtest::ObjectsTest {
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        // At the origin, looking down +z, a right angle wide, from 0.5 to 50.
        x::Matrix4x4 projection;
        projection.SetPerspectiveFov(1.5707964f, 1, 0.5f, 50);
        zo::Camera::current = new zo::Camera;
        zo::Camera::current->SetViewProjection(x::Matrix4x4::Identity, projection);
        zo::TakeDebugLines();
    }
    void TearDown() override
    {
        zo::Camera::current = nullptr;
        zo::TakeDebugLines();
        ObjectsTest::TearDown();
    }
};

x::Matrix4x4 HalfTurnAboutY(float x, float y, float z)
{
    x::Matrix4x4 m = Translate(x, y, z);
    m.m[0][0] = -1, m.m[2][2] = -1;
    return m;
}

TEST_F(Culling, TheBoxMovesWithTheNodesPositionAloneAndIsCulledBeyondAnyPlane)
{
    struct Case {
        const char* why;
        x::Matrix4x4 world;
        V3 center, radius;
        bool visible;
    };
    const Case cases[] = {
        {"a point ahead", Translate(0, 0, 5), {0, 0, 0}, {0, 0, 0}, true},
        {"a point behind", Translate(0, 0, -5), {0, 0, 0}, {0, 0, 0}, false},
        {"a point beyond the far plane", Translate(0, 0, 60), {0, 0, 0}, {0, 0, 0}, false},
        {"wholly right of the right plane", Translate(10, 0, 5), {0, 0, 0}, {1, 1, 1}, false},
        {"reaching across the right plane", Translate(10, 0, 5), {0, 0, 0}, {6, 1, 1}, true},
        {"above the top plane", Translate(0, 9, 5), {0, 0, 0}, {1, 1, 1}, false},
        {"the centre offset brings it in", Translate(10, 0, 5), {-10, 0, 0}, {0, 0, 0}, true},
        // Turned, the offset would point ahead; the box ignores the rotation.
        {"rotation is ignored", HalfTurnAboutY(0, 0, 5), {0, 0, -8}, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        x::H<zo::Node> node = NodeWithObject(u"n");
        node->SetWorldMatrix(c.world);
        g::GameObject* object = ObjectOf(node.GetPtr());
        object->SetBoundingBox(new g::BoundingBox);
        object->BBox->Center = c.center;
        object->BBox->Radius = c.radius;
        node->visible = !c.visible;
        object->PreRender();
        EXPECT_EQ(node->visible, c.visible);
    }
}

TEST_F(Culling, WithoutCameraBoxOrNodeTheFlagIsLeftAlone)
{
    x::H<zo::Node> node = NodeWithObject(u"n");
    node->SetWorldMatrix(Translate(0, 0, -5));   // behind the camera
    g::GameObject* object = ObjectOf(node.GetPtr());
    object->PreRender();                          // no box
    EXPECT_TRUE(node->visible);
    object->SetBoundingBox(new g::BoundingBox);
    x::H<g::GameObject> nodeless(new g::GameObject);
    nodeless->SetBoundingBox(object->BBox.GetPtr());
    nodeless->PreRender();
    zo::Camera::current = nullptr;
    object->PreRender();
    EXPECT_TRUE(node->visible);
    // The same box and camera in place: now it is culled.
    zo::Camera::current = new zo::Camera;
    object->PreRender();
    EXPECT_FALSE(node->visible);
}

TEST_F(Culling, TheNodesRenderPassAsksFirstAndShownBoxesQueueTheirTwelveEdges)
{
    x::H<zo::Node> node = NodeWithObject(u"n");
    g::GameObject* object = ObjectOf(node.GetPtr());
    object->SetBoundingBox(new g::BoundingBox);
    object->BBox->Radius = {1, 2, 3};
    node->SetWorldMatrix(Translate(0, 0, 10));
    node->RenderPass();
    EXPECT_TRUE(zo::TakeDebugLines().empty());   // "gfx:showBBoxes" is off

    SetBool(u"gfx:showBBoxes", true);
    struct Case {
        x::Matrix4x4 world;
        x::Color4_<float> colour;
    };
    const Case cases[] = {{Translate(0, 0, 10), {1, 0, 0, 1}}, {Translate(0, 0, -10), {0.5f, 0, 0, 1}}};
    for (const Case& c : cases) {
        node->SetWorldMatrix(c.world);
        node->RenderPass();
        const std::vector<zo::DebugLine> lines = zo::TakeDebugLines();
        ASSERT_EQ(lines.size(), 12u);
        const V3 p{c.world.m[3][0], c.world.m[3][1], c.world.m[3][2]};
        const V3 lo = p - V3{1, 2, 3}, hi = p + V3{1, 2, 3};
        float total = 0;
        for (const zo::DebugLine& line : lines) {
            EXPECT_EQ(line.colour, c.colour);
            for (const V3& end : {line.from, line.to}) {
                EXPECT_TRUE(end.x == lo.x || end.x == hi.x);
                EXPECT_TRUE(end.y == lo.y || end.y == hi.y);
                EXPECT_TRUE(end.z == lo.z || end.z == hi.z);
            }
            const V3 d = line.to - line.from;
            total += std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z);
        }
        EXPECT_FLOAT_EQ(total, 4 * (2 + 4 + 6));   // every edge once
    }
}

TEST_F(Culling, AClonesBoxIsItsSourcesBox)
{
    x::H<zo::Node> node = NodeWithObject(u"Room\\Ball");
    g::GameObject* source = ObjectOf(node.GetPtr());
    source->SetBoundingBox(new g::BoundingBox);
    source->Name = u"ball";
    source->Init();
    x::H<zo::Scene> scene(new zo::Scene);
    scene->GetRoot()->AddChild(node.GetPtr());

    x::H<zo::Node> copy(static_cast<zo::Node*>(node->Clone()));
    g::GameObject* clone = ObjectOf(copy.GetPtr());
    ASSERT_NE(clone, source);
    EXPECT_EQ(clone->GetClass()->GetName(), u"GameObject");
    EXPECT_EQ(clone->GetNode(), copy.GetPtr());
    EXPECT_EQ(clone->BBox.GetPtr(), source->BBox.GetPtr());
    EXPECT_EQ(clone->Name, u"ball");
    EXPECT_TRUE(clone->IsInitialised());
    clone->BBox->Radius = {4, 0, 0};
    EXPECT_EQ(source->BBox->Radius, (V3{4, 0, 0}));
    // The copy is not registered until its node joins a scene.
    g::GameObjRegistry* registry = g::GetGameObjRegistry(scene.GetPtr());
    EXPECT_EQ(registry->CountKept(clone), 0u);

    // A box set again is kept; another one replaces it.
    g::BoundingBox* shared = source->BBox.GetPtr();
    source->SetBoundingBox(shared);
    EXPECT_EQ(source->BBox.GetPtr(), shared);
    source->SetBoundingBox(nullptr);
    EXPECT_FALSE(source->BBox);
    EXPECT_EQ(clone->BBox.GetPtr(), shared);
}

TEST(GameObjectNotify, GoesToTheParentThenToEachChildAndEndsOnLinksThatLeadBack)
{
    // a owns b and c; b owns d; c lists a among its children: a loop of three.
    x::H<Counting> a(new Counting);
    x::H<Counting> b(new Counting(a.GetPtr()));
    x::H<Counting> c(new Counting(a.GetPtr()));
    x::H<Counting> d(new Counting(b.GetPtr()));
    a->AddChild(b.GetPtr());
    a->AddChild(c.GetPtr());
    a->AddChild(nullptr);
    b->AddChild(d.GetPtr());
    c->AddChild(a.GetPtr());
    {
        x::H<Counting> gone(new Counting);
        a->AddChild(gone.GetPtr());
    }
    EXPECT_EQ(b->GetParent(), a.GetPtr());
    EXPECT_EQ(a->GetChildren().size(), 3u);   // the null one was not added

    Counting::order().clear();
    EXPECT_TRUE(b->Notify(CountedNotification()));
    // b, up to a, down a's children: b (busy), c with its parent a and its child a (both
    // busy); then b's child d, whose parent b is busy. Each busy one is reached and stops.
    Counting* const A = a.GetPtr();
    Counting* const B = b.GetPtr();
    Counting* const C = c.GetPtr();
    Counting* const D = d.GetPtr();
    EXPECT_EQ(Counting::order(), (std::vector<Counting*>{B, A, B, C, A, A, D, B}));
    // Nothing stays marked: the same walk from d.
    Counting::order().clear();
    EXPECT_TRUE(d->Notify(CountedNotification()));
    EXPECT_EQ(Counting::order(), (std::vector<Counting*>{D, B, A, B, C, A, A, D}));
}

TEST(GameObjMatrixControl, TakesANodeOverWithItsMatrixAndCountsAsMoving)
{
    x::H<zo::Node> node(new zo::Node);
    EXPECT_EQ(g::TakeOverNode(node.GetPtr()), nullptr);
    EXPECT_EQ(node->GetControl(), nullptr);
    EXPECT_EQ(g::TakeOverNode(nullptr), nullptr);

    x::H<zo::MatrixC> constant(new zo::MatrixC);
    constant->SetMatrix(Translate(1, 2, 3));
    node->SetControl(constant.GetPtr());
    EXPECT_TRUE(node->IsStatic());
    g::GameObjMatrixControl* control = g::TakeOverNode(node.GetPtr());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(node->GetControl(), control);
    EXPECT_EQ(control->GetMatrix(), Translate(1, 2, 3));
    EXPECT_TRUE(control->IsChanged());
    EXPECT_FALSE(control->IsStatic());
    EXPECT_FALSE(node->IsStatic());
    EXPECT_TRUE(constant->IsStatic());
    // Saved and loaded as the constant controller it is built on.
    EXPECT_EQ(control->GetClass()->GetName(), u"MatrixC");
}

} // namespace
