#pragma once
// The spectators' seated figures: eleven bones with their joints, the body's parts on
// them, and the figures' proportions and clothes. The live actors' skins, their key
// curves and the crowd's still figures are all built from this one description, so that
// the curves turn the parts about the joints they hang on.
#include "base/xQuaternion.h"
#include "base/xVector.h"
#include "tools/datagen/generated_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen::actor {

using V3 = x::Vector3_<float>;

// In the figure's own space: y up, facing +z, its seat's origin on the floor below the
// middle of the chair's front edge.
enum Bone : uint8_t {
    kRoot, kSpine, kHead, kLeftUpperArm, kLeftForearm, kRightUpperArm, kRightForearm,
    kLeftThigh, kLeftShin, kRightThigh, kRightShin, kBoneCount
};

struct BoneLayout {
    const char16_t* name;   // the bone's path, as bone sets and the curves' nodes name it
    int parent;             // -1 for the root
};
extern const BoneLayout kBones[kBoneCount];

// A figure's build: how tall it sits, how broad, and its clothes' and skin's colours
// (0xRRGGBB).
struct Build {
    float height = 1.0f;     // the sitting height's scale
    float breadth = 1.0f;    // the shoulders' and hips' scale
    uint32_t shirt = 0x3050A0, trousers = 0x303038, skin = 0xE0B090, hair = 0x402818;
};

// The figures' folders: "man" and "woman".
extern const char16_t* const kFigureFolders[2];
Build FigureBuild(int figure);

// Where each bone turns, in the rest pose.
std::vector<V3> Joints(const Build& build);

// One bone's pose: its turn about its joint, in its parent's space.
using Pose = std::vector<x::Quat>;   // kBoneCount turns
Pose RestPose();
x::Quat Turn(const V3& axis, float degrees);

// A triangle of the figure: its corners, normals, colours and the bone each corner
// follows (every corner of a part follows the part's bone).
struct FigureVertex {
    V3 position, normal;
    uint32_t colour;   // 0xFFRRGGBB
    uint8_t bone;
};
struct FigureMesh {
    std::vector<FigureVertex> vertices;
    std::vector<uint16_t> indices;
};
// The figure's body in the rest pose; with a pose, each part moved as its bone's chain of
// turns moves it (the crowd's still figures).
FigureMesh BodyMesh(const Build& build);
FigureMesh PosedBody(const Build& build, const Pose& pose);

// The bones' world matrices for the pose: a bone turns about its joint, then follows its
// parent.
std::vector<x::Matrix4x4> PoseMatrices(const Build& build, const Pose& pose);

// The effects of the live actors and of the crowd's figures; a material's effect is read
// from the folder of the file that holds it, so each figure's folder has both.
extern const char16_t* const kSkinnedEffect;
extern const char16_t* const kCrowdEffect;

// "actors\<figure>\skin.sff" for both figures.
std::vector<GeneratedFile> MakeSkins();
// "actors\<figure>\animations.xml" and the channels' node files beside it.
std::vector<GeneratedFile> MakeAnimations();
// The fourteen still crowd figures the room copies into its back rows.
std::vector<GeneratedFile> MakeCrowdFigures();

} // namespace datagen::actor
