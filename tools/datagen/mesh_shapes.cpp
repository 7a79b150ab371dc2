/*
 * Appends boxes, cylinders and balls to a mesh that may already hold other solids. Each function
 * adds its vertices first and then joins them by index, counting from the mesh's size at that
 * moment or from the indices Add returns. Vertices are shared only where the normal is the same,
 * so flat faces and caps keep hard edges while round sides shade smoothly. Indices are 16-bit,
 * which bounds the vertices of one whole mesh.
 */
#include "tools/datagen/mesh_shapes.h"

#include "base/xVector.h"

#include <cmath>
#include <numbers>

namespace datagen {

namespace {
constexpr float kTurn = 2 * std::numbers::pi_v<float>;
} // namespace

void AddBox(MeshBuilder& mesh, float x0, float y0, float z0, float x1, float y1, float z1, float tile, bool bottom)
{
    struct Face {
        float n[3];
        int axis;
    } faces[] = {{{1, 0, 0}, 0}, {{-1, 0, 0}, 0}, {{0, 1, 0}, 1}, {{0, -1, 0}, 1}, {{0, 0, 1}, 2}, {{0, 0, -1}, 2}};
    const float lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
    for (const Face& f : faces) {
        if (f.axis == 1 && f.n[1] < 0 && !bottom)
            continue;
        // The two axes that span the face, taken cyclically: a face along y (1) gets a = 2 (z) and
        // b = 0 (x).
        const int a = (f.axis + 1) % 3, b = (f.axis + 2) % 3;
        const float at = f.n[f.axis] > 0 ? hi[f.axis] : lo[f.axis];
        uint16_t corner[4];
        // Bit 0 of c picks the end along a, bit 1 the end along b.
        for (int c = 0; c < 4; ++c) {
            float p[3];
            p[f.axis] = at;
            p[a] = (c & 1) ? hi[a] : lo[a];
            p[b] = (c & 2) ? hi[b] : lo[b];
            corner[c] = mesh.Add({{p[0], p[1], p[2]}, {f.n[0], f.n[1], f.n[2]}, {p[a] * tile, p[b] * tile}});
        }
        // Corners 2 and 3 swap places so that the quad runs round the face; in counting order its
        // edges would cross.
        mesh.Quad(corner[0], corner[1], corner[3], corner[2]);
    }
}

void AddCylinder(MeshBuilder& mesh, const float from[3], const float to[3], float radius, int sides)
{
    using V = x::Vector3_<float>;
    const V a{from[0], from[1], from[2]}, b{to[0], to[1], to[2]};
    V d = b - a;
    d.Normalize();
    // The helper axis must not be close to parallel with d, or the cross product shrinks towards
    // zero and gives no usable direction. An upright cylinder therefore takes x instead of y.
    V u = x::Cross(d, std::fabs(d.y) < 0.9f ? V{0, 1, 0} : V{1, 0, 0});
    u.Normalize();
    const V v = x::Cross(d, u);
    auto add = [&](const V& p, const V& n, float s, float t) {
        return mesh.Add({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {s, t}});
    };
    // Side vertices come in pairs, the start's at first + 2i and the end's right after it.
    const uint16_t first = uint16_t(mesh.vertices.size());
    for (int i = 0; i < sides; ++i) {
        const float angle = kTurn * float(i) / float(sides);
        const V n = u * std::cos(angle) + v * std::sin(angle);
        add(a + n * radius, n, float(i) / float(sides), 0);
        add(b + n * radius, n, float(i) / float(sides), 1);
    }
    for (int i = 0; i < sides; ++i) {
        // The remainder joins the last side to the first: with 12 sides, i = 11 leads back to pair
        // 0.
        const uint16_t p = uint16_t(first + 2 * i), q = uint16_t(first + 2 * ((i + 1) % sides));
        mesh.Quad(p, q, uint16_t(q + 1), uint16_t(p + 1));
    }
    // Each cap needs a ring of its own, since its normals point along the axis and not outwards.
    for (int end = 0; end < 2; ++end) {
        const V centre = end ? b : a, n = end ? d : -d;
        const uint16_t middle = add(centre, n, 0.5f, 0.5f);
        const uint16_t ring = uint16_t(mesh.vertices.size());
        for (int i = 0; i < sides; ++i) {
            const float angle = kTurn * float(i) / float(sides);
            add(centre + (u * std::cos(angle) + v * std::sin(angle)) * radius, n, 0.5f + 0.5f * std::cos(angle),
                0.5f + 0.5f * std::sin(angle));
        }
        for (int i = 0; i < sides; ++i)
            mesh.Triangle(middle, uint16_t(ring + i), uint16_t(ring + (i + 1) % sides));
    }
}

void AddSphere(MeshBuilder& mesh, const float centre[3], float radius, int segments, int rings)
{
    const uint16_t first = uint16_t(mesh.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        const float phi = std::numbers::pi_v<float> * float(r) / float(rings);
        // One more vertex than segments: the last lies on the first but has texture coordinate 1,
        // so the picture does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float a = kTurn * float(s) / float(segments);
            const float n[3] = {std::sin(phi) * std::cos(a), std::cos(phi), std::sin(phi) * std::sin(a)};
            mesh.Add({{centre[0] + radius * n[0], centre[1] + radius * n[1], centre[2] + radius * n[2]},
                      {n[0], n[1], n[2]},
                      {float(s) / float(segments), float(r) / float(rings)}});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint16_t a = uint16_t(first + r * (segments + 1) + s), b = uint16_t(a + segments + 1);
            // At either pole a whole row falls on one point, so one triangle of each cell there
            // would have no area and is left out. The default 12 by 8 ball gets 12 * (2 * 8 - 2) =
            // 168 triangles.
            if (r > 0)
                mesh.Triangle(a, uint16_t(a + 1), b);
            if (r + 1 < rings)
                mesh.Triangle(uint16_t(a + 1), uint16_t(b + 1), b);
        }
}

} // namespace datagen
