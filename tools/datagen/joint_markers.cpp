// The physics server's joint markers: small solids that show where a joint holds and
// about which axes it turns or slides, each a mesh node the server places and tints.
#include "tools/datagen/joint_markers.h"

#include "tools/datagen/mesh_shapes.h"
#include "tools/datagen/scene_parts.h"

namespace datagen {

const char16_t* const kJointEffect = u"engine\\physicsserver\\joint.fx";

namespace {

// A marker's size: a few centimetres, about the size of a ball.
constexpr float kBall = 0.03f, kAxle = 0.008f, kReach = 0.08f;

x::H<zo::SWMesh> MarkerMesh(int kind)
{
    MeshBuilder mesh;
    const float origin[3] = {0, 0, 0};
    const float xs[2][3] = {{-kReach, 0, 0}, {kReach, 0, 0}}, ys[2][3] = {{0, -kReach, 0}, {0, kReach, 0}};
    const float zs[2][3] = {{0, 0, -kReach}, {0, 0, kReach}};
    switch (kind) {
    case 0:   // ball and socket: a ball
        AddSphere(mesh, origin, kBall);
        break;
    case 1:   // hinge: a ball on its axle
        AddSphere(mesh, origin, kBall * 0.6f);
        AddCylinder(mesh, zs[0], zs[1], kAxle);
        break;
    case 2:   // slider: a block on its rail
        AddBox(mesh, -kBall, -kBall * 0.5f, -kBall * 0.5f, kBall, kBall * 0.5f, kBall * 0.5f, 1.0f, true);
        AddCylinder(mesh, xs[0], xs[1], kAxle);
        break;
    case 3:   // universal: two crossed axles
        AddSphere(mesh, origin, kBall * 0.5f);
        AddCylinder(mesh, xs[0], xs[1], kAxle);
        AddCylinder(mesh, ys[0], ys[1], kAxle);
        break;
    default:   // hinge 2: a steering axle over a wheel's axle
        AddSphere(mesh, origin, kBall * 0.5f);
        AddCylinder(mesh, ys[0], ys[1], kAxle);
        AddCylinder(mesh, zs[0], zs[1], kAxle * 1.5f);
        break;
    }
    return mesh.Build();
}

} // namespace

const char16_t* const kJointFiles[5] = {
    u"engine\\physicsserver\\BallAndSocketJoint.sff", u"engine\\physicsserver\\HingeJoint.sff",
    u"engine\\physicsserver\\SliderJoint.sff",        u"engine\\physicsserver\\UniversalJoint.sff",
    u"engine\\physicsserver\\Hinge2Joint.sff",
};

std::vector<GeneratedFile> MakeJointMarkers()
{
    std::vector<GeneratedFile> files;
    x::H<zo::Material> material = EffectMaterial(kJointEffect);
    for (int kind = 0; kind < 5; ++kind) {
        const std::u16string file = kJointFiles[kind];
        const size_t slash = file.rfind(u'\\'), dot = file.rfind(u'.');
        x::H<zo::MeshNode> node = MeshOnlyNode(file.substr(slash + 1, dot - slash - 1), MarkerMesh(kind), material.GetPtr());
        files.push_back(SavedNodeFile(node.GetPtr(), file));
    }
    return files;
}

} // namespace datagen
