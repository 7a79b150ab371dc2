#pragma once
#include "base/xColor.h"
#include "base/xContext.h"
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "engine/render/zoRenderQueueElement.h"
#include "engine/scene/zoMeshNode.h"

#include <cstdint>
#include <vector>

namespace zo {

class PhGeom;

// The process-wide side of the physics description: three display switches, kept with
// the engine's other context settings, and the debug meshes that joints are drawn with.
class PhysicsServer : public x::ManipulatedSingleton<PhysicsServer> {
public:
    // One joint mesh drawn under a matrix in a colour. One mesh node serves every visual
    // of its kind: each takes its turn placing the node before it draws.
    class VisualJoint : public RenderQueueElement {
    public:
        VisualJoint(MeshNode* meshNode, const x::Matrix4x4& matrix, const x::Color4_<float>& colour);

        x::ManipulatedObject* Clone() const override { return new VisualJoint(*this); }
        // The material of the node's first mesh instance.
        Material* GetMaterial() override;
        // Nothing for a node without a matrix controller; otherwise the texture factor
        // (render state 60) is the colour, the node stands at the matrix, and its first
        // mesh instance draws.
        void Render() override;

        MeshNode* GetMeshNode() const { return meshNode_.GetPtr(); }
        const x::Matrix4x4& GetMatrix() const { return matrix_; }
        const x::Color4_<float>& GetColour() const { return colour_; }

    private:
        x::H<MeshNode> meshNode_;
        x::Matrix4x4 matrix_;
        x::Color4_<float> colour_;
    };

    enum JointMesh { kBallAndSocket, kHinge, kSlider, kUniversal, kHinge2, kJointMeshCount };

    PhysicsServer() = default;
    PhysicsServer(const PhysicsServer&) = delete;
    PhysicsServer& operator=(const PhysicsServer&) = delete;
    ~PhysicsServer() override;

    static void DescribeClass(x::StdClass& cls);

    void OnReleasing() override;

    // The top-level geometry container of a simulation; none here.
    virtual PhGeom* GetRootContainer() { return nullptr; }
    // Each queues one visual of its joint's mesh, loading the mesh on first use. A file
    // that holds no mesh node queues nothing and is read again next time; a missing file
    // and the reader's errors reach the caller.
    virtual void DrawBallAndSocketJoint(const x::Matrix4x4& matrix, const x::Color4_<float>& colour);
    virtual void DrawHingeJoint(const x::Matrix4x4& matrix, const x::Color4_<float>& colour);
    virtual void DrawSliderJoint(const x::Matrix4x4& matrix, const x::Color4_<float>& colour);
    virtual void DrawUniversalJoint(const x::Matrix4x4& matrix, const x::Color4_<float>& colour);
    virtual void DrawHinge2Joint(const x::Matrix4x4& matrix, const x::Color4_<float>& colour);

    // The visuals of the frame being drawn. The pipeline holds them by plain pointers, so
    // each lives, unmoved, until a later frame queues again or the server goes.
    const std::vector<x::H<VisualJoint>>& GetVisuals() const { return visuals_; }
    MeshNode* GetJointMesh(JointMesh kind) const { return meshes_[kind].GetPtr(); }

    bool showObjects = true;           // physics objects draw their scene tree
    bool showBodiesAndJoints = true;   // physics objects draw their joints
    bool showGeoms = false;            // physics objects draw their geometry transforms

private:
    void Draw(JointMesh kind, const x::Matrix4x4& matrix, const x::Color4_<float>& colour);

    x::H<MeshNode> meshes_[kJointMeshCount];
    std::vector<x::H<VisualJoint>> visuals_;
    uint32_t visualsFrame_ = 0;
};

// The process's physics server, through its context pointer: made on first use with the
// switches of the last run.
PhysicsServer* GetPhysicsServer();

} // namespace zo
