/*
 * Builds the triangle meshes of the cloth, rails, cushions, pockets, ball, blob, cue and pointer
 * from the table's dimensions. Each maker fills a MeshBuilder of its own: Add hands back a
 * vertex's index, Triangle and Quad take those indices, and Build copies the result into the
 * engine's mesh. Cloth and rails both go through HoledGrid, which bends a rectangular grid around
 * the pockets. Ring, JoinRings and Fan make the round parts and count on the vertices of a ring
 * being added one after the other. The cloth, rails and pocket drops take their hole size from
 * PocketHoleRadius, so their rims meet.
 */
#include "tools/datagen/table_meshes.h"

#include "base/xException.h"

#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

namespace datagen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Also how far the cloth reaches under the cushions, so changing it moves the cloth's edge, the
// rails' inner edge and the profile's back together.
constexpr float kCushionDepth = 0.05f;   // nose to rail, across the cushion
constexpr float kRailWidth = 0.14f;
constexpr float kRailSkirt = -0.25f;     // how far the rails' outer sides reach down
// Must stay above the first net ring, which MakePocketMesh puts at -0.14, or the net would fold
// back up into the drop.
constexpr float kDropBottom = -0.10f;    // where a pocket's drop ends and its net begins

// The border between cloth and rails: 0.889 + 0.05 = 0.939 across and 1.8345 along. Both meshes
// take it from here, so they meet without a gap.
float ClothEdgeX() { return table::kHalfWidth + kCushionDepth; }
float ClothEdgeZ() { return table::kHalfLength + kCushionDepth; }

TableVertex Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    return {{x, y, z}, {nx, ny, nz}, {u, v}};
}

// n steps from a to b, without a.
void Steps(std::vector<float>& lines, float a, float b, int n)
{
    // Starting at 1 lets calls be chained, each beginning where the last one ended; a repeated
    // line would make a row of cells with no width.
    for (int i = 1; i <= n; ++i)
        lines.push_back(a + (b - a) * float(i) / float(n));
}

// Grid lines over the cloth: dense near the pockets, whose holes they outline, sparse
// between them.
std::vector<float> ClothLinesX()
{
    // The outer 0.2 on each side is cut into steps of 0.025, the 1.478 between them into steps of
    // about 0.062: 41 lines in all.
    const float edge = ClothEdgeX(), inner = table::kHalfWidth - 0.15f;
    std::vector<float> lines = {-edge};
    Steps(lines, -edge, -inner, 8);
    Steps(lines, -inner, inner, 24);
    Steps(lines, inner, edge, 8);
    return lines;
}

std::vector<float> ClothLinesZ()
{
    // The long axis needs a third dense band, 0.15 either way of z = 0, for the middle pockets:
    // its step is 0.3 / 12 = 0.025, against about 0.074 in the sparse stretches.
    const float edge = ClothEdgeZ(), inner = table::kHalfLength - 0.15f, middle = 0.15f;
    std::vector<float> lines = {-edge};
    Steps(lines, -edge, -inner, 8);
    Steps(lines, -inner, -middle, 20);
    Steps(lines, -middle, middle, 12);
    Steps(lines, middle, inner, 20);
    Steps(lines, inner, edge, 8);
    return lines;
}

struct Hole {
    float x, z, r;
};

std::vector<Hole> PocketHoles()
{
    std::vector<Hole> holes;
    // The drawn radius is used here, not the pocket's inRadius or outRadius, which are meant for
    // the solver.
    for (const PocketShape& p : TablePockets())
        holes.push_back({p.cx, p.cz, PocketHoleRadius(p)});
    return holes;
}

// A point inside a hole moves out to its rim, so that the holes come out round.
void SnapToRim(float& x, float& z, const std::vector<Hole>& holes)
{
    // The pockets lie far apart, so at most one hole moves a point and their order does not
    // matter.
    for (const Hole& h : holes) {
        float dx = x - h.x, dz = z - h.z;
        float d = std::sqrt(dx * dx + dz * dz);
        if (d >= h.r)
            continue;
        // A point at the very centre has no direction to move in and would divide by zero; it goes
        // to the rim along +x.
        if (d < 1e-6f)
            dx = 1, dz = 0, d = 1;
        x = h.x + dx / d * h.r;
        z = h.z + dz / d * h.r;
    }
}

// The radius is taken 0.1 mm short, so that a point on the rim, or a hair inside it through
// rounding, does not count as inside.
bool InsideHole(float x, float z, const std::vector<Hole>& holes)
{
    for (const Hole& h : holes)
        if ((x - h.x) * (x - h.x) + (z - h.z) * (z - h.z) < (h.r - 1e-4f) * (h.r - 1e-4f))
            return true;
    return false;
}

// A level grid at height y over the lines, facing up, of the cells `keep` accepts, with
// the holes cut out; the texture coordinates come from `uv` of the point.
template <class Keep, class Uv>
void HoledGrid(MeshBuilder& mesh, const std::vector<float>& xs, const std::vector<float>& zs, float y, Keep keep,
               Uv uv)
{
    const std::vector<Hole> holes = PocketHoles();
    // Keyed by grid indices, not by position: neighbouring cells share their vertices, while two
    // corners that were moved to the same rim point remain two vertices.
    std::map<std::pair<size_t, size_t>, uint16_t> made;
    auto at = [&](size_t i, size_t j) {
        const auto found = made.find({i, j});
        if (found != made.end())
            return found->second;
        float x = xs[i], z = zs[j];
        // Moved before `uv` is asked, so the texture coordinates belong to the final place and the
        // picture is not stretched at the rims.
        SnapToRim(x, z, holes);
        float u, v;
        uv(x, z, u, v);
        const uint16_t index = mesh.Add(Vertex(x, y, z, 0, 1, 0, u, v));
        made[{i, j}] = index;
        return index;
    };
    auto triangle = [&](uint16_t a, uint16_t b, uint16_t c) {
        // These pointers reach into the vertex vector and hold only while nothing is added to it;
        // all four corners of the cell exist before this runs.
        const float* pa = mesh.vertices[a].position;
        const float* pb = mesh.vertices[b].position;
        const float* pc = mesh.vertices[c].position;
        // Twice the signed area on the xz plane; only its size matters here, not its sign.
        const float area = (pb[0] - pa[0]) * (pc[2] - pa[2]) - (pc[0] - pa[0]) * (pb[2] - pa[2]);
        if (std::fabs(area) < 1e-9f)
            return;   // two corners met on a rim
        // A triangle whose corners were all moved to one rim spans the opening. Its corners lie on
        // the circle but its centroid falls inside, so the centroid decides.
        if (InsideHole((pa[0] + pb[0] + pc[0]) / 3, (pa[2] + pb[2] + pc[2]) / 3, holes))
            return;
        mesh.Triangle(a, b, c);
    };
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < zs.size(); ++j) {
            // `keep` sees the centre of the cell as it was before any corner moved, so the choice
            // does not depend on the holes.
            if (!keep((xs[i] + xs[i + 1]) / 2, (zs[j] + zs[j + 1]) / 2))
                continue;
            // The corners are made before the triangles are tested, so a cell within a hole can
            // leave vertices that no triangle uses.
            const uint16_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            triangle(a, b, c);
            triangle(a, c, d);
        }
}

// One cushion: the nose line in table coordinates and the outward direction of its side.
struct CushionLine {
    std::vector<zo::Spline::Point> nose;
    // One direction serves the whole cushion, its bent ends too: the profile is shifted along it
    // and the strips' normals are built from it.
    float outX, outZ;
};

// Side cushions run from the middle pocket's jaw to the corner pocket's, end cushions
// from corner jaw to corner jaw; each nose point is a jaw's point.
std::vector<CushionLine> CushionLines()
{
    // These offsets repeat the jaw points in CornerPocket and MiddlePocket, such as 0.06 and 0.045
    // at the middle, so a change there has to be made here too, or the visible cushion leaves the
    // line of the jaws.
    const float w = table::kHalfWidth, l = table::kHalfLength;
    std::vector<CushionLine> lines;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            lines.push_back({{{sx * (w + 0.05f), 0, sz * 0.045f},
                              {sx * w, 0, sz * 0.06f},
                              {sx * w, 0, sz * (l - 0.09f)},
                              {sx * (w + 0.06f), 0, sz * (l - 0.03f)}},
                             sx, 0});
    for (float sz : {-1.0f, 1.0f})
        lines.push_back({{{-(w - 0.03f), 0, sz * (l + 0.06f)},
                          {-(w - 0.09f), 0, sz * l},
                          {w - 0.09f, 0, sz * l},
                          {w - 0.03f, 0, sz * (l + 0.06f)}},
                         0, sz});
    return lines;
}

// The cushion's cross-section from the foot under the nose to the back at the rail:
// (distance outward from the nose line, height).
const float kCushionProfile[][2] = {
    {0.008f, 0.0f}, {0.0f, 0.034f}, {0.010f, table::kRailHeight - 0.001f}, {kCushionDepth, table::kRailHeight - 0.001f},
};
// Must match the rows of kCushionProfile. They make three strips, which is also the 3 that the
// cushion's v coordinate is divided by.
constexpr int kProfileRows = 4;

// A ring of n points about the y axis at height y, radius r, from angle 0.
template <class Normal>
void Ring(MeshBuilder& mesh, float cx, float cz, float y, float r, int n, float v, Normal normal)
{
    // The last point repeats the first at angle 2π but with u = 1 instead of 0, so the texture
    // closes without running backwards over the last segment. A ring therefore takes n + 1
    // vertices.
    for (int s = 0; s <= n; ++s) {
        const float a = 2 * kPi * float(s) / float(n);
        const float dx = std::cos(a), dz = std::sin(a);
        float nx, ny, nz;
        normal(dx, dz, nx, ny, nz);
        mesh.Add(Vertex(cx + r * dx, y, cz + r * dz, nx, ny, nz, float(s) / float(n), v));
    }
}

// Quads between two rings of n + 1 points made one after the other.
void JoinRings(MeshBuilder& mesh, uint16_t first, uint16_t second, int n)
{
    // Both rings need the same n; s + 1 reaches the repeated closing point, so no wrap-around is
    // needed.
    for (int s = 0; s < n; ++s)
        mesh.Quad(uint16_t(first + s), uint16_t(first + s + 1), uint16_t(second + s + 1), uint16_t(second + s));
}

// A fan from one point to a ring of n + 1 points.
void Fan(MeshBuilder& mesh, uint16_t centre, uint16_t ring, int n)
{
    for (int s = 0; s < n; ++s)
        mesh.Triangle(centre, uint16_t(ring + s), uint16_t(ring + s + 1));
}

} // namespace

uint16_t MeshBuilder::Add(const TableVertex& vertex)
{
    // Refuses the 65536th vertex, so the highest index given out is 65534 and the makers' casts of
    // vertices.size() to 16 bits lose nothing.
    if (vertices.size() >= 0xFFFF)
        throw x::Exception(u"datagen: a mesh outgrew its 16-bit indices");
    vertices.push_back(vertex);
    return uint16_t(vertices.size() - 1);
}

void MeshBuilder::Triangle(uint16_t a, uint16_t b, uint16_t c) { indices.insert(indices.end(), {a, b, c}); }

x::H<zo::SWMesh> MeshBuilder::Build() const
{
    x::H<zo::SWMesh> mesh(new zo::SWMesh);
    mesh->SetFVF(pf::D3DFVF_XYZ | pf::D3DFVF_NORMAL | pf::D3DFVF_TEX1);
    // The index count comes first, then the vertex count. It has to precede the copies below,
    // which write into the room it makes.
    mesh->Resize(uint32_t(indices.size()), uint32_t(vertices.size()));
    for (uint32_t i = 0; i < vertices.size(); ++i) {
        // The byte offsets follow the format set above: position at 0, normal at 12, texture
        // coordinate at 24, 32 bytes a vertex. Changing the format means changing these too.
        uint8_t* out = mesh->Vertex(i);
        std::memcpy(out, vertices[i].position, 12);
        std::memcpy(out + 12, vertices[i].normal, 12);
        std::memcpy(out + 24, vertices[i].uv, 8);
    }
    std::memcpy(mesh->indices.data(), indices.data(), indices.size() * 2);
    return mesh;
}

// For drawing only: wider than the pockets' inRadius of 0.07 at a corner and 0.05 in the middle. A
// change reshapes the cloth, the rails and the pocket drops together.
float PocketHoleRadius(const PocketShape& pocket) { return pocket.corner ? 0.085f : 0.08f; }

x::H<zo::SWMesh> MakeClothMesh()
{
    MeshBuilder mesh;
    const float ex = ClothEdgeX(), ez = ClothEdgeZ();
    HoledGrid(mesh, ClothLinesX(), ClothLinesZ(), 0.0f, [](float, float) { return true; },
              [&](float x, float z, float& u, float& v) {
                  // Maps -ex..ex to 0..1: the centre line x = 0 gets 0.5, the edge at 0.939 gets
                  // 1.
                  u = (x + ex) / (2 * ex);
                  v = (z + ez) / (2 * ez);
              });
    return mesh.Build();
}

x::H<zo::SWMesh> MakeRailMesh()
{
    MeshBuilder mesh;
    const float ix = ClothEdgeX(), iz = ClothEdgeZ(), ox = ix + kRailWidth, oz = iz + kRailWidth;
    std::vector<float> xs = {-ox}, zs = {-oz};
    Steps(xs, -ox, -ix, 6);
    const std::vector<float> clothX = ClothLinesX(), clothZ = ClothLinesZ();
    // The rails reuse the cloth's own lines, so along the shared border both meshes have the same
    // points, moved to the same rims. The first line is skipped because Steps has just added it.
    xs.insert(xs.end(), clothX.begin() + 1, clothX.end());
    Steps(xs, ix, ox, 6);
    Steps(zs, -oz, -iz, 6);
    zs.insert(zs.end(), clothZ.begin() + 1, clothZ.end());
    Steps(zs, iz, oz, 6);
    // The grain runs along the rails: two texture repeats a metre.
    HoledGrid(mesh, xs, zs, table::kRailHeight,
              [&](float x, float z) { return std::fabs(x) > ix || std::fabs(z) > iz; },
              [](float x, float z, float& u, float& v) {
                  u = x * 2;
                  v = z * 2;
              });
    // The outer sides, facing out.
    const float corners[5][2] = {{-ox, -oz}, {ox, -oz}, {ox, oz}, {-ox, oz}, {-ox, -oz}};
    // The first corner is repeated at the end of the list, so the fourth side closes the loop.
    for (int i = 0; i < 4; ++i) {
        const float* a = corners[i];
        const float* b = corners[i + 1];
        const float mx = (a[0] + b[0]) / 2, mz = (a[1] + b[1]) / 2;
        // The middle of a side lies at x = ±ox only on the two long sides; on the others mx is 0
        // and the normal goes along z.
        const float nx = std::fabs(mx) > ox - 1e-4f ? (mx > 0 ? 1.0f : -1.0f) : 0.0f;
        const float nz = nx == 0 ? (mz > 0 ? 1.0f : -1.0f) : 0.0f;
        // Each side runs along one axis, so one of the two terms is zero and the sum is its
        // length.
        const float length = std::fabs(b[0] - a[0]) + std::fabs(b[1] - a[1]);
        const uint16_t p = mesh.Add(Vertex(a[0], table::kRailHeight, a[1], nx, 0, nz, 0, 0));
        const uint16_t q = mesh.Add(Vertex(b[0], table::kRailHeight, b[1], nx, 0, nz, length * 2, 0));
        // 0.6 keeps the grain's two repeats a metre, near enough: the side is 0.045 + 0.25 = 0.295
        // high.
        const uint16_t r = mesh.Add(Vertex(b[0], kRailSkirt, b[1], nx, 0, nz, length * 2, 0.6f));
        const uint16_t s = mesh.Add(Vertex(a[0], kRailSkirt, a[1], nx, 0, nz, 0, 0.6f));
        mesh.Quad(p, q, r, s);
    }
    return mesh.Build();
}

x::H<zo::SWMesh> MakeCushionMesh()
{
    MeshBuilder mesh;
    for (const CushionLine& line : CushionLines()) {
        const float ox = line.outX, oz = line.outZ;
        // One row of vertices per profile strip edge and nose point, each strip with its
        // own normal so that the edges stay sharp.
        for (int k = 0; k + 1 < kProfileRows; ++k) {
            const float* p0 = kCushionProfile[k];
            const float* p1 = kCushionProfile[k + 1];
            // The strip's direction turned by a right angle, toward the bed and up. The strip from
            // (0, 0.034) to (0.010, 0.044) gives -0.01 and 0.01, which scale to -0.71 and 0.71;
            // the level top gives 0 and 1.
            float nOut = -(p1[1] - p0[1]), nUp = p1[0] - p0[0];
            const float n = std::sqrt(nOut * nOut + nUp * nUp);
            nOut /= n, nUp /= n;
            uint16_t previous = 0;
            float along = 0;
            for (size_t i = 0; i < line.nose.size(); ++i) {
                const zo::Spline::Point& q = line.nose[i];
                if (i > 0) {
                    const zo::Spline::Point& b = line.nose[i - 1];
                    // Summed over the real lengths, bends included, so the texture keeps four
                    // repeats a metre around the jaws.
                    along += std::sqrt((q.x - b.x) * (q.x - b.x) + (q.z - b.z) * (q.z - b.z));
                }
                // The two vertices of a nose point must be added back to back: the quad below
                // takes a + 1 as the one on p1.
                const uint16_t a = mesh.Add(Vertex(q.x + ox * p0[0], p0[1], q.z + oz * p0[0], ox * nOut, nUp,
                                                   oz * nOut, along * 4, float(k) / 3));
                mesh.Add(Vertex(q.x + ox * p1[0], p1[1], q.z + oz * p1[0], ox * nOut, nUp, oz * nOut, along * 4,
                                float(k + 1) / 3));
                if (i > 0)
                    mesh.Quad(previous, uint16_t(previous + 1), uint16_t(a + 1), a);
                previous = a;
            }
        }
        // The ends, closed down to the cloth behind the nose.
        for (const zo::Spline::Point* q : {&line.nose.front(), &line.nose.back()}) {
            const float nx = q == &line.nose.front() ? -oz : oz, nz = q == &line.nose.front() ? ox : -ox;
            // The back foot at cloth height, which the profile lacks. The four profile points
            // follow it as first + 1 to first + 4, and three triangles fanned from here fill the
            // outline.
            const uint16_t first = mesh.Add(Vertex(q->x + ox * kCushionDepth, 0, q->z + oz * kCushionDepth, nx, 0, nz, 0, 0));
            for (const float* p : kCushionProfile)
                mesh.Add(Vertex(q->x + ox * p[0], p[1], q->z + oz * p[0], nx, 0, nz, p[0] * 10, p[1] * 10));
            for (int k = 1; k < kProfileRows; ++k)
                mesh.Triangle(first, uint16_t(first + k), uint16_t(first + k + 1));
        }
    }
    return mesh.Build();
}

x::H<zo::SWMesh> MakePocketMesh()
{
    constexpr int kSegments = 20;
    // The net: rings narrowing from the drop's rim to a closed bottom.
    const float kNet[][2] = {{-0.14f, 0.9f}, {-0.18f, 0.65f}, {-0.21f, 0.3f}};
    MeshBuilder mesh;
    for (const PocketShape& p : TablePockets()) {
        const float r = PocketHoleRadius(p);
        // The drop is seen from inside, so its normals point at the axis.
        auto inward = [](float dx, float dz, float& nx, float& ny, float& nz) { nx = -dx, ny = 0, nz = -dz; };
        const uint16_t top = uint16_t(mesh.vertices.size());
        Ring(mesh, p.cx, p.cz, table::kRailHeight, r, kSegments, 0.0f, inward);
        const uint16_t cloth = uint16_t(mesh.vertices.size());
        Ring(mesh, p.cx, p.cz, 0.0f, r, kSegments, 0.2f, inward);
        const uint16_t bottom = uint16_t(mesh.vertices.size());
        Ring(mesh, p.cx, p.cz, kDropBottom, r, kSegments, 0.6f, inward);
        JoinRings(mesh, top, cloth, kSegments);
        JoinRings(mesh, cloth, bottom, kSegments);
        // The net hangs on the drop's last ring and shares its vertices, so the shading passes
        // from wall to net without an edge.
        uint16_t previous = bottom;
        for (const auto& ring : kNet) {
            const uint16_t next = uint16_t(mesh.vertices.size());
            // The radius is a share of the hole's, so corner and middle nets keep the same form; v
            // goes on from the drop's 0.6, to 0.74 at height -0.14.
            Ring(mesh, p.cx, p.cz, ring[0], r * ring[1], kSegments, 0.6f - ring[0],
                 [](float dx, float dz, float& nx, float& ny, float& nz) { nx = -dx * 0.7f, ny = 0.7f, nz = -dz * 0.7f; });
            JoinRings(mesh, previous, next, kSegments);
            previous = next;
        }
        const uint16_t centre = mesh.Add(Vertex(p.cx, -0.22f, p.cz, 0, 1, 0, 0.5f, 0.9f));
        Fan(mesh, centre, previous, kSegments);
    }
    return mesh.Build();
}

x::H<zo::SWMesh> MakeBallMesh()
{
    constexpr int kSegments = 20, kRings = 11;
    const float r = table::kBallRadius;
    MeshBuilder mesh;
    for (int ring = 0; ring <= kRings; ++ring) {
        const float polar = kPi * float(ring) / float(kRings);
        for (int s = 0; s <= kSegments; ++s) {
            const float around = 2 * kPi * float(s) / float(kSegments);
            // A point on the unit sphere is its own normal; scaled by r it is the position.
            const float nx = std::sin(polar) * std::cos(around), ny = std::cos(polar), nz = std::sin(polar) * std::sin(around);
            mesh.Add(Vertex(r * nx, r * ny, r * nz, nx, ny, nz, float(s) / float(kSegments), float(ring) / float(kRings)));
        }
    }
    // Each ring has one vertex more than segments, for the texture's seam, so the vertex straight
    // below another is 21 further on.
    const int row = kSegments + 1;
    for (int ring = 0; ring < kRings; ++ring)
        for (int s = 0; s < kSegments; ++s) {
            const uint16_t a = uint16_t(ring * row + s), b = uint16_t(a + 1), c = uint16_t(a + row), d = uint16_t(c + 1);
            if (ring > 0)
                mesh.Triangle(a, b, d);   // the poles' rows meet in one point: one triangle a cell
            if (ring < kRings - 1)
                mesh.Triangle(a, d, c);
        }
    return mesh.Build();
}

x::H<zo::SWMesh> MakeShadowMesh()
{
    // Half the side: 0.02625 * 1.25 gives a square about 0.066 wide under a ball 0.0525 wide.
    const float h = table::kBallRadius * 1.25f;
    MeshBuilder mesh;
    const uint16_t a = mesh.Add(Vertex(-h, 0, -h, 0, 1, 0, 0, 0));
    const uint16_t b = mesh.Add(Vertex(h, 0, -h, 0, 1, 0, 1, 0));
    const uint16_t c = mesh.Add(Vertex(h, 0, h, 0, 1, 0, 1, 1));
    const uint16_t d = mesh.Add(Vertex(-h, 0, h, 0, 1, 0, 0, 1));
    mesh.Quad(a, b, c, d);
    return mesh.Build();
}

x::H<zo::SWMesh> MakeCueMesh()
{
    constexpr int kSegments = 16;
    constexpr float kLength = 1.45f;
    // (z, radius): the leather tip, the ferrule, the shaft and the butt.
    const float kRings[][2] = {{0.0f, 0.0048f}, {-0.008f, 0.0048f}, {-0.03f, 0.005f}, {-1.0f, 0.0105f}, {-kLength, 0.0145f}};
    MeshBuilder mesh;
    uint16_t previous = 0;
    for (size_t k = 0; k < std::size(kRings); ++k) {
        const uint16_t ring = uint16_t(mesh.vertices.size());
        for (int s = 0; s <= kSegments; ++s) {
            const float a = 2 * kPi * float(s) / float(kSegments);
            const float dx = std::cos(a), dy = std::sin(a);
            // The normals ignore the taper, which is under one part in a hundred along the whole
            // cue.
            mesh.Add(Vertex(kRings[k][1] * dx, kRings[k][1] * dy, kRings[k][0], dx, dy, 0, float(s) / float(kSegments),
                            -kRings[k][0] / kLength));
        }
        if (k > 0)
            JoinRings(mesh, previous, ring, kSegments);
        previous = ring;
    }
    // The ends get rings of their own, since a flat face needs normals along z where the shaft's
    // point sideways. The same v over a whole cap gives it the colour of that end.
    for (const float* end : {kRings[0], kRings[std::size(kRings) - 1]}) {
        const float nz = end[0] == 0.0f ? 1.0f : -1.0f;
        const float v = -end[0] / kLength;
        const uint16_t centre = mesh.Add(Vertex(0, 0, end[0], 0, 0, nz, 0.5f, v));
        const uint16_t ring = uint16_t(mesh.vertices.size());
        for (int s = 0; s <= kSegments; ++s) {
            const float a = 2 * kPi * float(s) / float(kSegments);
            mesh.Add(Vertex(end[1] * std::cos(a), end[1] * std::sin(a), end[0], 0, 0, nz, 0.5f, v));
        }
        Fan(mesh, centre, ring, kSegments);
    }
    return mesh.Build();
}

x::H<zo::SWMesh> MakePointerMesh()
{
    constexpr int kSegments = 12;
    constexpr float kHeight = 0.05f, kRadius = 0.016f;
    MeshBuilder mesh;
    const uint16_t tip = mesh.Add(Vertex(0, 0, 0, 0, -1, 0, 0.5f, 1));
    const uint16_t side = uint16_t(mesh.vertices.size());
    // The normal is square to the cone's side: (0.05, -0.016) scaled to length 1 is about (0.95,
    // -0.3). Another height or radius needs new numbers here.
    Ring(mesh, 0, 0, kHeight, kRadius, kSegments, 0.0f, [](float dx, float dz, float& nx, float& ny, float& nz) {
        nx = dx * 0.95f, ny = -0.3f, nz = dz * 0.95f;
    });
    Fan(mesh, tip, side, kSegments);
    // The flat top repeats the ring with upward normals, which keeps the edge between cone and cap
    // sharp.
    const uint16_t top = mesh.Add(Vertex(0, kHeight, 0, 0, 1, 0, 0.5f, 0));
    const uint16_t cap = uint16_t(mesh.vertices.size());
    Ring(mesh, 0, 0, kHeight, kRadius, kSegments, 0.0f, [](float, float, float& nx, float& ny, float& nz) {
        nx = 0, ny = 1, nz = 0;
    });
    Fan(mesh, top, cap, kSegments);
    return mesh.Build();
}

} // namespace datagen
