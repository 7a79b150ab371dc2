#pragma once
#include "base/xClassBuilder.h"
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "engine/scene/zoPhGeom.h"
#include "engine/scene/zoPhysicsBody.h"
#include "engine/scene/zoPhysicsJoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zo {

class Node;

// A scene file whose nodes stand for the bodies, joints and geometries of one physical
// object: Create loads the scene and binds each node by its maxName, giving every bound
// node a physics controller of its own. Names compare exactly, letter case included.
class PhysicsObject : public x::ImplementType<PhysicsObject> {
public:
    PhysicsObject() = default;
    PhysicsObject(const PhysicsObject&) = delete;
    PhysicsObject& operator=(const PhysicsObject&) = delete;
    ~PhysicsObject() override;

    static void DescribeClass(x::StdClass& cls);

    // Loads SceneFileName under the world matrix, binds its nodes, places the wrapped
    // geometries relative to their bodies and attaches the joints to their bodies. The
    // loader's errors and the binding's leave it where they happen.
    virtual void Create(const x::Matrix4x4& world);
    // The bodies, the joints, then the scene tree.
    virtual void Update();
    // What the physics server's switches show: the tree, the geometries, the joints.
    virtual void Render();
    // A node with a physics controller and a geometry goes to the body whose GeomName it
    // bears, else its geometry joins the group; any other node goes to the body, else
    // the joint, whose Name it bears, under a new physics controller. A node bound by
    // Name without a controller throws "В узле отсутствует контроллер матрицы".
    virtual void BindNode(Node* node);
    virtual PhysicsBody* FindBody(const std::u16string& name) const;
    virtual PhysicsJoint* FindJoint(const std::u16string& name) const;
    // Null for an index outside the list.
    virtual int32_t GetBodyCount() const { return static_cast<int32_t>(Bodies.size()); }
    virtual PhysicsBody* GetBody(int32_t index) const;
    virtual int32_t GetJointCount() const { return static_cast<int32_t>(Joints.size()); }
    virtual PhysicsJoint* GetJoint(int32_t index) const;
    virtual int32_t GetGeomCount() const { return static_cast<int32_t>(geoms_.size()); }
    virtual PhGeom* GetGeom(int32_t index) const;

    Node* GetRoot() const { return root_.GetPtr(); }
    PhGeomGroup* GetGroup() const { return group_.GetPtr(); }
    const x::Matrix4x4& GetWorld() const { return world_; }

    std::u16string SceneFileName;
    std::vector<x::H<PhysicsBody>> Bodies;
    std::vector<x::H<PhysicsJoint>> Joints;

private:
    PhysicsBody* FindBodyByGeomName(const std::u16string& name) const;
    // A new physics controller for the node that a body or joint takes: the matrix M it
    // had as its initial matrix, M x world as its matrix. Answers M x world.
    x::Matrix4x4 TakeNode(Node& node);

    std::vector<x::H<PhGeom>> geoms_;   // the transforms made while binding
    x::H<Node> root_;
    x::Matrix4x4 world_;
    x::H<PhGeomGroup> group_;
};

} // namespace zo
