/*
 * Queues debug meshes of joints for the pipeline and holds the display switches. Each public
 * drawing method passes its own mesh kind to Draw, which fetches the mesh and wraps it with a
 * matrix and a colour in a visual. The server owns the visuals and gives the pipeline plain
 * pointers to them; placing the mesh and drawing it wait until a visual's Render is called.
 */
#include "engine/scene/zoPhysicsServer.h"

#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoVertexTypes.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoPhGeom.h"
#include "engine/scene/zoSceneFile.h"

namespace zo {

namespace {

// The device's texture factor: the colour a joint's mesh is tinted with.
constexpr auto kTextureFactorState = static_cast<pf::D3DRENDERSTATETYPE>(60);

// Indexed by JointMesh, so the rows must follow the order of the enumerators. A kind added without
// a row would have a null file name.
constexpr const char16_t* kJointMeshFiles[PhysicsServer::kJointMeshCount] = {
    u"engine\\physicsserver\\BallAndSocketJoint.sff",
    u"engine\\physicsserver\\HingeJoint.sff",
    u"engine\\physicsserver\\SliderJoint.sff",
    u"engine\\physicsserver\\UniversalJoint.sff",
    u"engine\\physicsserver\\Hinge2Joint.sff",
};

// The function-local static is made on the first call, so it does not depend on the order in which
// globals are initialised.
x::ContextPtr<PhysicsServer>& Context()
{
    static x::ContextPtr<PhysicsServer> server;
    return server;
}

// Gives null for a null node as well as for one without instances, so callers test only the
// result.
MeshInstance* FirstInstance(MeshNode* node)
{
    if (!node || node->GetInstances().empty())
        return nullptr;
    return node->GetInstances().front().GetPtr();
}

// The program's frame count; 0 without a program, where every visual counts as drawn in
// one frame.
uint32_t CurrentFrame()
{
    const Program* program = GetProgram();
    return program ? program->frameCount : 0;
}

} // namespace

PhysicsServer::VisualJoint::VisualJoint(MeshNode* meshNode, const x::Matrix4x4& matrix,
                                        const x::Color4_<float>& colour)
    : meshNode_(meshNode), matrix_(matrix), colour_(colour)
{
}

Material* PhysicsServer::VisualJoint::GetMaterial()
{
    MeshInstance* instance = FirstInstance(meshNode_.GetPtr());
    return instance ? instance->GetMaterial() : nullptr;
}

void PhysicsServer::VisualJoint::Render()
{
    // Tested before the render state is touched, so a visual that cannot be placed changes nothing
    // on the device.
    if (!meshNode_ || !meshNode_->GetControl())
        return;
    if (GfxDevice* device = GetGfxDevice())
        device->GetInterface()->SetRenderState(kTextureFactorState, ColorToARGB(colour_));
    // Placing has to happen here and not when the visual is queued, because the node is shared.
    // With hinges queued at 1 and at 5, placing them early would draw both at 5.
    meshNode_->GetControl()->SetMatrix(matrix_);
    meshNode_->Update();
    if (MeshInstance* instance = FirstInstance(meshNode_.GetPtr()))
        instance->Render();
}

PhysicsServer::~PhysicsServer() = default;

void PhysicsServer::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PhysicsServer", &x::NewObject<PhysicsServer>);
    cls.AddPublicProperty(u"showObjects", &PhysicsServer::showObjects);
    cls.AddPublicProperty(u"showBodiesAndJoints", &PhysicsServer::showBodiesAndJoints);
    cls.AddPublicProperty(u"showGeoms", &PhysicsServer::showGeoms);
}

void PhysicsServer::OnReleasing()
{
    // The visuals hold handles to the mesh nodes too, so both have to be emptied to let the nodes
    // go. A later Draw would load its mesh again.
    visuals_.clear();
    for (x::H<MeshNode>& mesh : meshes_)
        mesh = nullptr;
}

void PhysicsServer::DrawBallAndSocketJoint(const x::Matrix4x4& matrix, const x::Color4_<float>& colour)
{
    Draw(kBallAndSocket, matrix, colour);
}

void PhysicsServer::DrawHingeJoint(const x::Matrix4x4& matrix, const x::Color4_<float>& colour)
{
    Draw(kHinge, matrix, colour);
}

void PhysicsServer::DrawSliderJoint(const x::Matrix4x4& matrix, const x::Color4_<float>& colour)
{
    Draw(kSlider, matrix, colour);
}

void PhysicsServer::DrawUniversalJoint(const x::Matrix4x4& matrix, const x::Color4_<float>& colour)
{
    Draw(kUniversal, matrix, colour);
}

void PhysicsServer::DrawHinge2Joint(const x::Matrix4x4& matrix, const x::Color4_<float>& colour)
{
    Draw(kHinge2, matrix, colour);
}

void PhysicsServer::Draw(JointMesh kind, const x::Matrix4x4& matrix, const x::Color4_<float>& colour)
{
    // A reference to the slot, so the assignment below fills the cache for later calls.
    x::H<MeshNode>& mesh = meshes_[kind];
    if (!mesh) {
        x::H<Node> loaded = LoadNodeFile(kJointMeshFiles[kind]);
        mesh = x::DynamicCast<MeshNode>(loaded.GetPtr());
        if (!mesh)
            return;
    }
    // The pipeline has drawn every earlier frame: their visuals go, this frame's stay.
    const uint32_t frame = CurrentFrame();
    // With visuals queued in frame 7, the first call in frame 8 empties the list and the second
    // one adds to it.
    if (frame != visualsFrame_) {
        visuals_.clear();
        visualsFrame_ = frame;
    }
    // The list stores handles, so when it grows the handles move but the visuals stay where the
    // pipeline's pointers expect them.
    visuals_.emplace_back(new VisualJoint(mesh.GetPtr(), matrix, colour));
    if (Pipeline* pipeline = GetGlobalPipeline())
        pipeline->Add(visuals_.back().GetPtr());
}

PhysicsServer* GetPhysicsServer() { return Context().Get(); }

} // namespace zo
