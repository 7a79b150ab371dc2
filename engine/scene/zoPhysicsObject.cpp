/*
 * Binds the nodes of a loaded scene to bodies, joints and geometries, then runs and draws the
 * result. Create works in passes: it binds each node, places the wrapped geometries once the
 * bodies have their transforms, and attaches the joints by body name. Bodies and Joints have to be
 * filled before Create, since binding searches them by name. Update and Render later work from the
 * root, the lists and the transforms that Create left behind.
 */
#include "engine/scene/zoPhysicsObject.h"

#include "base/xException.h"
#include "engine/scene/zoNode.h"
#include "engine/scene/zoPhGeomKinds.h"
#include "engine/scene/zoPhysicsObjMatrixControl.h"
#include "engine/scene/zoPhysicsServer.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"

namespace zo {

namespace {

constexpr const char16_t* kNoControllerText = u"В узле отсутствует контроллер матрицы";

// The scene's nodes in the order they are bound: the root tree, the static tree, then
// each cell's, every node before its children.
class BindingOrder : public x::Enumerator<Node> {
public:
    // Collecting handles first lets the binding, which replaces controllers, run after the
    // enumeration has ended.
    void Visit(Node* node) override { nodes.emplace_back(node); }
    std::vector<x::H<Node>> nodes;
};

// The new object is held by a handle while it is cast; an object that is no T gives an empty
// result.
template <class T>
x::H<T> CreateByName(const std::u16string& className)
{
    x::H<x::ManipulatedObject> object(x::ClassRegistry::Instance().CreateObject(className));
    return x::H<T>(x::DynamicCast<T>(object.GetPtr()));
}

template <class T>
T* At(const std::vector<x::H<T>>& list, int32_t index)
{
    // In a list of three, indices 0 to 2 pass, while -1 and 3 give null.
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<size_t>(index)].GetPtr();
}

} // namespace

PhysicsObject::~PhysicsObject() = default;

void PhysicsObject::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PhysicsObject", &x::NewObject<PhysicsObject>);
    cls.AddPublicProperty(u"SceneFileName", &PhysicsObject::SceneFileName);
    cls.AddChildHandleList(u"Bodies", &PhysicsObject::Bodies);
    cls.AddChildHandleList(u"Joints", &PhysicsObject::Joints);
}

void PhysicsObject::Create(const x::Matrix4x4& world)
{
    x::H<Scene> scene = LoadSceneFile(SceneFileName.c_str());
    // The scene handle is local to this call, so the root is kept in a handle of its own. Without
    // a scene no node is bound, but the joints are still attached.
    root_ = scene ? scene->GetRoot() : nullptr;
    world_ = world;
    group_ = CreateByName<PhGeomGroup>(u"PhGeomGroup");
    if (group_) {
        PhysicsServer* server = GetPhysicsServer();
        group_->SetContainer(server ? server->GetRootContainer() : nullptr);
    }
    if (scene) {
        BindingOrder order;
        scene->Enumerate(&order);
        for (const x::H<Node>& node : order.nodes)
            BindNode(node.GetPtr());
    }
    // Each wrapped geometry is placed relative to its body: node x world x body^-1.
    for (const x::H<PhGeom>& geom : geoms_) {
        // This has to be a second pass: a geometry's node can come before its body's node in the
        // binding order, and the body's transform is set only when the latter is bound.
        auto* transform = x::DynamicCast<PhGeomTransform>(geom.GetPtr());
        PhysicsBody* body = transform ? transform->GetBody() : nullptr;
        if (!body)
            continue;
        x::Matrix4x4 bodyMatrix;
        body->GetTransform(bodyMatrix);
        transform->SetTransform(bodyMatrix);
        Node* node = transform->GetNode();
        PhGeom* wrapped = transform->GetGeom();
        if (!node || !node->GetControl() || !wrapped)
            continue;
        x::Matrix4x4 inverse = bodyMatrix;
        inverse.Invert();
        // Multiplied by the body's matrix, this gives node x world again. With plain shifts along
        // one axis, a node at 5, a world of 10 and a body at 12 give 5 + 10 - 12 = 3.
        wrapped->SetTransform(node->GetControl()->GetMatrix() * world_ * inverse);
    }
    // A name that no body bears gives null, and the joint is attached all the same.
    for (const x::H<PhysicsJoint>& joint : Joints)
        if (joint)
            joint->Attach(FindBody(joint->GetBodyName1()), FindBody(joint->GetBodyName2()));
}

void PhysicsObject::Update()
{
    for (const x::H<PhysicsBody>& body : Bodies)
        if (body)
            body->Update();
    for (const x::H<PhysicsJoint>& joint : Joints)
        if (joint)
            joint->Update();
    // The tree comes last so that matrices the bodies and joints give their nodes are in place
    // before it updates.
    if (root_)
        root_->Update();
}

void PhysicsObject::Render()
{
    PhysicsServer* server = GetPhysicsServer();
    if (!server)
        return;
    if (server->showObjects && root_)
        root_->RenderPass();
    // Only geometries wrapped for a body are in this list; those put straight into the group are
    // not drawn here. Entries need no null check, as BindNode adds only transforms that were made.
    if (server->showGeoms)
        for (const x::H<PhGeom>& geom : geoms_)
            geom->DebugDraw(nullptr);
    if (server->showBodiesAndJoints)
        for (const x::H<PhysicsJoint>& joint : Joints)
            if (joint)
                joint->DebugDraw();
}

void PhysicsObject::BindNode(Node* node)
{
    if (!node)
        return;
    const std::u16string& name = node->maxName;
    auto* physics = x::DynamicCast<PhysicsObjMatrixControl>(node->GetControl());
    PhGeom* geom = nullptr;
    if (physics) {
        // Recorded even if there is no geometry; such a node goes on to the search by Name below.
        physics->SetBindMatrix(physics->GetMatrix());
        geom = physics->GetGeom();
    }
    if (geom) {
        if (PhysicsBody* body = FindBodyByGeomName(name)) {
            x::H<PhGeomTransform> transform = CreateByName<PhGeomTransform>(u"PhGeomTransform");
            if (!transform)
                return;
            transform->SetGeom(geom);
            transform->SetBody(body);
            transform->SetContainer(group_.GetPtr());
            transform->SetNode(node);
            // The containers form a chain: the geometry lies in the transform, and the transform
            // in the group.
            geom->SetContainer(transform.GetPtr());
            geoms_.emplace_back(transform.GetPtr());
            return;
        }
        geom->SetContainer(group_.GetPtr());
        geom->SetNode(node);
        // With no body to be relative to, the geometry takes its full placement at once.
        geom->SetTransform(physics->GetMatrix() * world_);
        return;
    }
    // Bodies are searched before joints, so a name borne by both goes to the body. A node that
    // matches neither stays as it is, with or without a controller.
    if (PhysicsBody* body = FindBody(name)) {
        if (!node->GetControl())
            throw x::Exception(kNoControllerText, 0, true);
        // SetNode runs while the node still has its old controller; TakeNode replaces it on the
        // next line. A body that looked up the controller in SetNode would be left with the old
        // one.
        body->SetNode(node);
        body->SetTransform(TakeNode(*node));
        return;
    }
    if (PhysicsJoint* joint = FindJoint(name)) {
        if (!node->GetControl())
            throw x::Exception(kNoControllerText, 0, true);
        joint->SetNode(node);
        joint->SetTransform(TakeNode(*node));
    }
}

// The node must have a controller, which BindNode checks before each call. With plain shifts, a
// node at 5 in a world of 10 keeps 5 as its bind matrix and gets 15 as its matrix.
x::Matrix4x4 PhysicsObject::TakeNode(Node& node)
{
    // Copied by value, since SetControl below replaces the controller it comes from.
    const x::Matrix4x4 initial = node.GetControl()->GetMatrix();
    const x::Matrix4x4 placed = initial * world_;
    x::H<PhysicsObjMatrixControl> control(new PhysicsObjMatrixControl);
    control->SetBindMatrix(initial);
    control->SetMatrix(placed);
    node.SetControl(control.GetPtr());
    return placed;
}

PhysicsBody* PhysicsObject::FindBody(const std::u16string& name) const
{
    // The first match wins, so of two bodies with one name the later is never found. Empty handles
    // are skipped.
    for (const x::H<PhysicsBody>& body : Bodies)
        if (body && body->GetName() == name)
            return body.GetPtr();
    return nullptr;
}

PhysicsBody* PhysicsObject::FindBodyByGeomName(const std::u16string& name) const
{
    for (const x::H<PhysicsBody>& body : Bodies)
        if (body && body->GetGeomName() == name)
            return body.GetPtr();
    return nullptr;
}

PhysicsJoint* PhysicsObject::FindJoint(const std::u16string& name) const
{
    for (const x::H<PhysicsJoint>& joint : Joints)
        if (joint && joint->GetName() == name)
            return joint.GetPtr();
    return nullptr;
}

PhysicsBody* PhysicsObject::GetBody(int32_t index) const { return At(Bodies, index); }

PhysicsJoint* PhysicsObject::GetJoint(int32_t index) const { return At(Joints, index); }

PhGeom* PhysicsObject::GetGeom(int32_t index) const { return At(geoms_, index); }

} // namespace zo
