/*
 * Builds the seated figures' geometry and the matrices that pose it. Shape turns a Build's scales
 * into tapered parts, and BodyMesh runs them through one BodyBuilder, which appends tubes and
 * balls to a single mesh and tags each vertex with its bone. Joints gives the turning points in
 * the same space, PoseMatrices combines them with a pose, and PosedBody applies the result to a
 * fresh rest mesh. Shape and Joints spell out the same shoulder, elbow, hip and knee formulas
 * separately, so a change to one must be made in the other.
 */
#include "tools/datagen/actor_figure.h"

#include "base/xMatrix.h"

#include <cmath>
#include <numbers>

namespace datagen::actor {

// Indexed by Bone, so the rows must keep the enum's order. Each parent stands before its children,
// which PoseMatrices needs because it reads the parent's finished matrix.
const BoneLayout kBones[kBoneCount] = {
    {u"Root", -1},
    {u"Root\\Spine", kRoot},
    {u"Root\\Spine\\Head", kSpine},
    {u"Root\\Spine\\LeftUpperArm", kSpine},
    {u"Root\\Spine\\LeftUpperArm\\LeftForearm", kLeftUpperArm},
    {u"Root\\Spine\\RightUpperArm", kSpine},
    {u"Root\\Spine\\RightUpperArm\\RightForearm", kRightUpperArm},
    {u"Root\\LeftThigh", kRoot},
    {u"Root\\LeftThigh\\LeftShin", kLeftThigh},
    {u"Root\\RightThigh", kRoot},
    {u"Root\\RightThigh\\RightShin", kRightThigh},
};

const char16_t* const kFigureFolders[2] = {u"man", u"woman"};
const char16_t* const kSkinnedEffect = u"skinned.fx";
const char16_t* const kCrowdEffect = u"crowd.fx";

namespace {

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;
constexpr uint32_t kShoes = 0x202020;
// Segments around every limb, and rings along the trunk and along a limb.
constexpr int kSides = 10, kTrunkRings = 7, kLimbRings = 4;

uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

// Where the parts run, in the rest pose: from, to, radius at each end.
struct Part {
    Bone bone;
    V3 from, to;
    float fromRadius, toRadius;
    // At least two, since Tube divides by rings - 1.
    int rings;
    uint32_t colour;
};

struct Body {
    std::vector<Part> parts;
    V3 head;            // the head's centre
    float headRadius;
    V3 hands[2];
};

// Lengths follow height and most widths follow breadth, while arm, neck and lower leg radii stay
// fixed. Neighbouring parts overlap to leave no gap: the root's tube ends at 0.58h where the
// spine's begins at 0.57h, and the neck reaches 1.03h, past the head ball's underside at 1.12h -
// 0.11h = 1.01h.
Body Shape(const Build& b)
{
    const float h = b.height, w = b.breadth;
    Body body;
    auto limb = [&](Bone bone, V3 from, V3 to, float r0, float r1, int rings, uint32_t colour) {
        body.parts.push_back({bone, from, to, r0, r1, rings, colour});
    };
    limb(kRoot, {0, 0.40f * h, -0.03f}, {0, 0.58f * h, -0.03f}, 0.15f * w, 0.14f * w, kTrunkRings, b.trousers);
    limb(kSpine, {0, 0.57f * h, -0.04f}, {0, 0.94f * h, -0.04f}, 0.14f * w, 0.17f * w, kTrunkRings, b.shirt);
    limb(kHead, {0, 0.93f * h, -0.03f}, {0, 1.03f * h, -0.02f}, 0.05f, 0.05f, kLimbRings, b.skin);
    for (int side = 0; side < 2; ++side) {
        // Side 0 is the left, at negative x; hands[] keeps the same order.
        const float s = side == 0 ? -1.0f : 1.0f;
        const Bone upper = side == 0 ? kLeftUpperArm : kRightUpperArm;
        const Bone fore = side == 0 ? kLeftForearm : kRightForearm;
        const Bone thigh = side == 0 ? kLeftThigh : kRightThigh;
        const Bone shin = side == 0 ? kLeftShin : kRightShin;
        const V3 shoulder{s * 0.21f * w, 0.91f * h, -0.04f}, elbow{s * 0.23f * w, 0.65f * h, 0.0f};
        const V3 hand{s * 0.12f * w, 0.58f * h, 0.27f * h};
        limb(upper, shoulder, elbow, 0.05f, 0.045f, kLimbRings, b.shirt);
        limb(fore, elbow, hand, 0.045f, 0.035f, kLimbRings, b.shirt);
        body.hands[side] = hand;
        // Hip and knee share one height, so the thigh lies level and runs forward along z, as in
        // sitting.
        const V3 hip{s * 0.09f * w, 0.47f * h, 0.0f}, knee{s * 0.10f * w, 0.47f * h, 0.45f * h};
        // Ankle and toe heights are not scaled, so that the feet of a smaller figure still meet
        // the floor.
        const V3 ankle{s * 0.10f * w, 0.07f, 0.48f * h}, toe{s * 0.10f * w, 0.04f, 0.62f * h};
        limb(thigh, hip, knee, 0.085f * w, 0.06f, kLimbRings, b.trousers);
        limb(shin, knee, ankle, 0.055f, 0.045f, kLimbRings, b.trousers);
        // The shoe has no bone of its own and moves with the shin.
        limb(shin, ankle, toe, 0.045f, 0.04f, 2, kShoes);
    }
    body.head = {0, 1.12f * h, 0.0f};
    body.headRadius = 0.11f * h;
    return body;
}

// Two axes across the direction.
void Across(const V3& d, V3& u, V3& v)
{
    // A helper nearly parallel to d would give a cross product near zero that cannot be
    // normalised. The upright trunk, with d.y = 1, therefore takes the x axis.
    const V3 helper = std::fabs(d.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0};
    u = x::Cross(d, helper);
    u.Normalize();
    // Already of unit length, provided d is: d and u are perpendicular.
    v = x::Cross(d, u);
}

// Appends to a mesh it does not own, which must outlive it. Indices are 16 bits wide, so one mesh
// can hold at most 65,536 vertices; a body takes 1,076.
class BodyBuilder {
public:
    explicit BodyBuilder(FigureMesh& mesh) : mesh_(mesh) {}

    uint16_t Add(const V3& p, const V3& n, uint32_t colour, Bone bone)
    {
        mesh_.vertices.push_back({p, n, Opaque(colour), uint8_t(bone)});
        return uint16_t(mesh_.vertices.size() - 1);
    }
    void Triangle(uint16_t a, uint16_t b, uint16_t c) { mesh_.indices.insert(mesh_.indices.end(), {a, b, c}); }

    // A tapered tube with closed ends.
    void Tube(const Part& part)
    {
        V3 d = part.to - part.from;
        const float length = d.Length();
        // The part's ends must differ, or this divides by zero.
        d /= length;
        V3 u, v;
        Across(d, u, v);
        const uint16_t first = uint16_t(mesh_.vertices.size());
        for (int r = 0; r < part.rings; ++r) {
            const float t = float(r) / float(part.rings - 1);
            const V3 centre = part.from + (part.to - part.from) * t;
            const float radius = part.fromRadius + (part.toRadius - part.fromRadius) * t;
            for (int s = 0; s < kSides; ++s) {
                const float a = float(s) * 2 * std::numbers::pi_v<float> / kSides;
                // The normal points straight out from the axis and ignores the taper.
                const V3 n = u * std::cos(a) + v * std::sin(a);
                Add(centre + n * radius, n, part.colour, part.bone);
            }
        }
        for (int r = 0; r + 1 < part.rings; ++r)
            for (int s = 0; s < kSides; ++s) {
                // The modulo closes the ring: with first = 0 and r = 0, s = 9 gives a = 9 and b =
                // 0, so the last strip joins the first.
                const uint16_t a = uint16_t(first + r * kSides + s), b = uint16_t(first + r * kSides + (s + 1) % kSides);
                Triangle(a, uint16_t(a + kSides), b);
                Triangle(b, uint16_t(a + kSides), uint16_t(b + kSides));
            }
        Cap(part.from, -d, part.fromRadius, u, v, part.colour, part.bone);
        Cap(part.to, d, part.toRadius, u, v, part.colour, part.bone);
    }

    // A ball of segments by rings; above the line, the second colour (hair).
    void Ball(const V3& c, float radius, int segments, int rings, uint32_t colour, uint32_t top, float topFrom,
              Bone bone)
    {
        const uint16_t first = uint16_t(mesh_.vertices.size());
        // Runs to rings inclusive, giving rings + 1 rows from the top pole to the bottom one; the
        // head's 10 rings by 14 segments make 154 vertices.
        for (int r = 0; r <= rings; ++r) {
            const float phi = float(r) / float(rings) * std::numbers::pi_v<float>;
            for (int s = 0; s < segments; ++s) {
                const float a = float(s) * 2 * std::numbers::pi_v<float> / float(segments);
                const V3 n{std::sin(phi) * std::cos(a), std::cos(phi), std::sin(phi) * std::sin(a)};
                // The face, toward +z, keeps the skin's colour lower on the head.
                const bool covered = n.y > topFrom || (n.y > topFrom - 0.5f && n.z < -0.2f);
                Add(c + n * radius, n, covered ? top : colour, bone);
            }
        }
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                const uint16_t a = uint16_t(first + r * segments + s);
                const uint16_t b = uint16_t(first + r * segments + (s + 1) % segments);
                // At a pole the whole row falls on one point, so the triangle with two corners
                // there would have no area and is left out.
                if (r > 0)
                    Triangle(a, b, uint16_t(a + segments));
                if (r + 1 < rings)
                    Triangle(b, uint16_t(b + segments), uint16_t(a + segments));
            }
    }

private:
    void Cap(const V3& centre, const V3& out, float radius, const V3& u, const V3& v, uint32_t colour, Bone bone)
    {
        // The cap gets its own vertices, because its normals point along the axis while the tube's
        // rim normals point sideways.
        const uint16_t middle = Add(centre, out, colour, bone);
        const uint16_t first = uint16_t(mesh_.vertices.size());
        for (int s = 0; s < kSides; ++s) {
            const float a = float(s) * 2 * std::numbers::pi_v<float> / kSides;
            Add(centre + (u * std::cos(a) + v * std::sin(a)) * radius, out, colour, bone);
        }
        // Across makes u x v equal the tube's direction, so the cap at the start, facing the other
        // way, swaps two corners to be wound like the end cap when seen from outside.
        const bool flip = x::Dot(x::Cross(u, v), out) < 0;
        for (int s = 0; s < kSides; ++s) {
            const uint16_t a = uint16_t(first + s), b = uint16_t(first + (s + 1) % kSides);
            flip ? Triangle(middle, b, a) : Triangle(middle, a, b);
        }
    }

    FigureMesh& mesh_;
};

x::Matrix4x4 Translate(const V3& p)
{
    x::Matrix4x4 m;
    // Points are row vectors here, so the offset sits in the fourth row; the rest must come from
    // the default matrix as the identity.
    m.m[3][0] = p.x, m.m[3][1] = p.y, m.m[3][2] = p.z;
    return m;
}

} // namespace

// Any figure other than 1 gets the defaults of Build.
Build FigureBuild(int figure)
{
    Build b;
    if (figure == 1) {
        b.height = 0.94f;
        b.breadth = 0.88f;
        b.shirt = 0xA03848;
        b.trousers = 0x3A3A58;
        b.skin = 0xEAC0A0;
        b.hair = 0x6A3A18;
    }
    return b;
}

// Positions are in the figure's space, not relative to the parent. For figure 1 the right shoulder
// lies at x = 0.21 * 0.88 = 0.185 and y = 0.91 * 0.94 = 0.855.
std::vector<V3> Joints(const Build& b)
{
    const float h = b.height, w = b.breadth;
    std::vector<V3> j(kBoneCount);
    j[kRoot] = {0, 0.47f * h, 0};
    j[kSpine] = {0, 0.58f * h, -0.04f};
    j[kHead] = {0, 0.98f * h, -0.03f};
    j[kLeftUpperArm] = {-0.21f * w, 0.91f * h, -0.04f};
    j[kRightUpperArm] = {0.21f * w, 0.91f * h, -0.04f};
    j[kLeftForearm] = {-0.23f * w, 0.65f * h, 0.0f};
    j[kRightForearm] = {0.23f * w, 0.65f * h, 0.0f};
    j[kLeftThigh] = {-0.09f * w, 0.47f * h, 0};
    j[kRightThigh] = {0.09f * w, 0.47f * h, 0};
    j[kLeftShin] = {-0.10f * w, 0.47f * h, 0.45f * h};
    j[kRightShin] = {0.10f * w, 0.47f * h, 0.45f * h};
    return j;
}

Pose RestPose() { return Pose(kBoneCount); }

// The axis may have any length but zero. A quaternion holds the half angle: 90 degrees about x
// gives (0.707, 0, 0, 0.707).
x::Quat Turn(const V3& axis, float degrees)
{
    V3 a = axis;
    a.Normalize();
    const float half = degrees * kDegree / 2;
    const float s = std::sin(half);
    return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

std::vector<x::Matrix4x4> PoseMatrices(const Build& build, const Pose& pose)
{
    const std::vector<V3> joints = Joints(build);
    std::vector<x::Matrix4x4> world(kBoneCount);
    for (int i = 0; i < kBoneCount; ++i) {
        x::Matrix4x4 turn;
        pose[size_t(i)].GetMatrix(turn);
        // The left factor acts first: the joint moves to the origin, the bone turns, and the joint
        // moves back. Without a turn the two shifts cancel, so a rest pose yields identities. The
        // pose needs kBoneCount entries.
        const x::Matrix4x4 local = Translate(-joints[size_t(i)]) * turn * Translate(joints[size_t(i)]);
        world[size_t(i)] = kBones[i].parent < 0 ? local : local * world[size_t(kBones[i].parent)];
    }
    return world;
}

FigureMesh BodyMesh(const Build& build)
{
    FigureMesh mesh;
    BodyBuilder builder(mesh);
    const Body body = Shape(build);
    for (const Part& part : body.parts)
        builder.Tube(part);
    // Hair covers normals with y above 0.35 and, at the back, reaches down to -0.15.
    builder.Ball(body.head, body.headRadius, 14, 10, build.skin, build.hair, 0.35f, kHead);
    // A normal's y never exceeds 1, so the limit 2.0 keeps the second colour off the hands. They
    // follow the forearms, having no bones of their own.
    builder.Ball(body.hands[0], 0.045f, 8, 5, build.skin, build.skin, 2.0f, kLeftForearm);
    builder.Ball(body.hands[1], 0.045f, 8, 5, build.skin, build.skin, 2.0f, kRightForearm);
    return mesh;
}

FigureMesh PosedBody(const Build& build, const Pose& pose)
{
    FigureMesh mesh = BodyMesh(build);
    const std::vector<x::Matrix4x4> world = PoseMatrices(build, pose);
    for (FigureVertex& v : mesh.vertices) {
        // One bone moves each vertex whole, without blending. The matrices only turn and shift, so
        // the normals keep their length.
        const x::Matrix4x4& m = world[v.bone];
        x::Matrix4x4::TransformPointInPlace(v.position, m);
        V3 n;
        x::Matrix4x4::TransformDirection(n, v.normal, m);
        v.normal = n;
    }
    return mesh;
}

} // namespace datagen::actor
