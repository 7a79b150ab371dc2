/*
 * Supplies the mesh checks, unit normals, log line and edge table that edge-walking filters build
 * on. The table uses linear probing: Enter searches from an edge's home slot up to the first empty
 * one, so Remove and Grow must leave no gap between an entry and its home. The slot count is a
 * power of two, mask_ is one less, and shift_ keeps as many top hash bits as number the slots; all
 * three change together.
 */
#include "engine/render/zoMeshEdges.h"

#include "base/xException.h"
#include "base/xStr.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoMeshLayout.h"
#include "engine/scene/sff/zoDebugPanel.h"

namespace zo::edges {

void RequireTrianglesWithNormals(const SWMesh& mesh, const VertexLayout& layout, const std::u16string& filter)
{
    if (mesh.primitiveType != pf::D3DPT_TRIANGLELIST || layout.position < 0 || layout.normal < 0)
        throw x::Exception(filter + u": the mesh needs a triangle list with positions and normals");
}

// The caller makes sure that mesh.indices holds triangles * 3 entries.
void RequireIndicesInRange(const SWMesh& mesh, uint32_t triangles, const std::u16string& filter)
{
    for (uint32_t i = 0; i < triangles * 3; ++i)
        if (mesh.indices[i] >= mesh.vertexCount)
            throw x::Exception(filter + u": index past the last vertex");
}

std::vector<V3> UnitNormals(const SWMesh& mesh, int32_t normalOffset)
{
    std::vector<V3> out(mesh.vertexCount);
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        out[v] = Read(mesh.Vertex(v) + normalOffset);
        out[v].Normalize();
    }
    return out;
}

void LogSummary(const std::u16string& filter, uint32_t triangles, uint32_t vertices, const SWMesh& made)
{
    if (!GetDebugPanel())
        return;
    if (Program* program = GetProgram())
        program->Log(filter + u": " + x::UIntToString(triangles) + u" faces, " + x::UIntToString(vertices) +
                         u" verts   become  " + x::UIntToString(made.indexCount / 3) + u" faces, " +
                         x::UIntToString(made.vertexCount) + u" verts\n",
                     false);
}

// Twice the expected count keeps the table at most half full: 100 entries give 256 slots and a
// shift of 56, which leaves 8 hash bits.
EdgeTable::EdgeTable(size_t expected)
{
    size_t capacity = 16;
    shift_ = 60;
    while (capacity < 2 * expected) {
        capacity *= 2;
        --shift_;
    }
    slots_.assign(capacity, Slot{kEmpty, 0, 0});
    mask_ = capacity - 1;
}

// The slot must hold an entry. Other entries may move, so slot numbers obtained earlier may no
// longer name the same edge.
void EdgeTable::Remove(size_t hole)
{
    --size_;
    // Entries further along the run move back into the hole when their home allows, so
    // that no run is ever cut short.
    for (size_t at = (hole + 1) & mask_; slots_[at].low != kEmpty; at = (at + 1) & mask_) {
        const size_t home = Home(slots_[at].low, slots_[at].high);
        // Moves an entry only if the hole lies between its home and its place, counted around the
        // end. With the hole at 4, an entry at 5 with home 3 moves (2 >= 1); one with home 5 stays
        // (0 < 1).
        if (((at - home) & mask_) >= ((at - hole) & mask_)) {
            slots_[hole] = slots_[at];
            hole = at;
        }
    }
    slots_[hole].low = kEmpty;
}

void EdgeTable::Grow()
{
    std::vector<Slot> old(slots_.size() * 2, Slot{kEmpty, 0, 0});
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    --shift_;
    for (const Slot& slot : old) {
        if (slot.low == kEmpty)
            continue;
        // The old entries are distinct pairs, so the first empty slot will do without comparing
        // keys.
        size_t at = Home(slot.low, slot.high);
        while (slots_[at].low != kEmpty)
            at = (at + 1) & mask_;
        slots_[at] = slot;
    }
}

std::vector<uint32_t> EdgeTable::Values() const
{
    std::vector<uint32_t> out;
    out.reserve(size_);
    for (const Slot& slot : slots_)
        if (slot.low != kEmpty)
            out.push_back(slot.value);
    return out;
}

} // namespace zo::edges
