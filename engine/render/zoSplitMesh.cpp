/*
 * Cuts a skinned mesh into parts with small bone palettes and draws them. The constructor clones
 * the mesh, Split bisects parts over the limit and renumbers the bones of each half, and
 * MakeHardware then replaces each software mesh with a hardware one. A vertex's bone byte is an
 * index into its part's palette, and the palette entry is the bone number asked of the matrix
 * holder when drawing.
 */
#include "engine/render/zoSplitMesh.h"

#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoMeshLayout.h"

#include <algorithm>
#include <cstring>
#include <list>

namespace zo {

// Static, so every comparison shares it: Bisect sets it just before its sort, and two bisections
// must not overlap on different threads.
int32_t TriangleAxisLess::axis = 0;

namespace {

// Copies the bytes because a float inside a packed vertex need not be aligned.
float ReadFloat(const uint8_t* at)
{
    float value;
    std::memcpy(&value, at, 4);
    return value;
}

// One influence's bone byte: entered in first-use order, renumbered when asked.
void Collect(uint8_t& bone, std::map<uint8_t, uint8_t>& bones, bool renumber)
{
    // The new number is the map's size before the insertion: bones met in the order 7, 3, 7 become
    // 0, 1, 0.
    auto found = bones.find(bone);
    if (found == bones.end())
        found = bones.emplace(bone, uint8_t(bones.size())).first;
    if (renumber)
        bone = found->second;
}

} // namespace

void CollectBones(SWMesh& mesh, std::map<uint8_t, uint8_t>& bones, bool renumber)
{
    const VertexLayout layout(mesh);
    for (const BlendGroup& group : layout.blendGroups) {
        // Weights without bone bytes name no bones; a group outside the vertex is not read.
        if (group.weights <= 0 || group.indicesOffset < 0 || group.weightsOffset < 0 ||
            uint32_t(group.weightsOffset + 4 * group.weights) > mesh.vertexSize ||
            uint32_t(group.indicesOffset + group.weights + 1) > mesh.vertexSize)
            continue;
        // With renumber set the bytes are rewritten in place, so the old palette no longer fits
        // them afterwards.
        for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
            uint8_t* vertex = mesh.Vertex(v);
            uint8_t* indices = vertex + group.indicesOffset;
            float used = 0;
            for (int32_t i = 0; i < group.weights; ++i) {
                const float weight = ReadFloat(vertex + group.weightsOffset + 4 * i);
                // An influence at or below the threshold brings no bone into the palette; its byte
                // becomes 0 so that it cannot point past the new, shorter one.
                if (weight > SplittedHWMesh::kInfluenceThreshold) {
                    used += weight;
                    Collect(indices[i], bones, renumber);
                } else if (renumber) {
                    indices[i] = 0;
                }
            }
            // The last influence has no stored weight and gets what the others leave of 1: weights
            // 0.5 and 0.3 leave 0.2 to the bone byte at index 2.
            if (1.0f - used > SplittedHWMesh::kInfluenceThreshold)
                Collect(indices[group.weights], bones, renumber);
            else if (renumber)
                indices[group.weights] = 0;
        }
    }
}

SplittedHWMesh::Part::Part(const x::H<SWMesh>& mesh) : software(mesh)
{
    std::map<uint8_t, uint8_t> bones;
    CollectBones(*software, bones, false);
    // The bytes still hold the original bone numbers, so the first palette maps each number to
    // itself, gaps included: bones 2 and 5 give the entries 0 to 5.
    const int32_t largest = bones.empty() ? 0 : bones.rbegin()->first;
    for (int32_t i = 0; i <= largest; ++i)
        palette.push_back(i);
}

void SplittedHWMesh::Part::RemapBones()
{
    std::map<uint8_t, uint8_t> bones;
    CollectBones(*software, bones, true);
    // Looks each old byte up in the old palette, so the original bone numbers survive repeated
    // splits. With palette {4, 9, 12} and bytes 2, then 0 in use, the bytes become 0 and 1 and the
    // palette {12, 4}. A byte beyond the old palette gets bone 0.
    std::vector<int32_t> renumbered(bones.size());
    for (const auto& [old, fresh] : bones)
        renumbered[fresh] = old < palette.size() ? palette[old] : 0;
    palette = std::move(renumbered);
}

void SplittedHWMesh::Part::MakeHardware(bool software_)
{
    if (!software)
        return;
    x::H<SolidHWMesh> made = new SolidHWMesh;
    made->CopyFrom(*software, software_);
    hardware = made;
    // Once the software mesh is released the part cannot be split or remapped, so this comes last.
    software = nullptr;
}

void SplittedHWMesh::Part::Render(IMatrixHolder& holder)
{
    GfxDevice* device = GetGfxDevice();
    if (!device || !hardware)
        return;
    GfxDeviceState& state = device->state;
    // Palette entries past the device's limit are not uploaded.
    const size_t count = std::min(palette.size(), size_t(GfxDeviceState::kPaletteSize));
    state.paletteCount = int32_t(count);
    for (size_t i = 0; i < count; ++i) {
        x::Matrix4x4 bone;
        holder.GetMatrix(palette[i], bone);
        bone.GetTranspose(state.palette[i]);
    }
    // The parts share the device state's palette, so each one fills it and announces the change
    // before its own draw.
    state.OnChange.Fire();
    holder.Commit();
    hardware->Render(holder, 0, 0);
}

SplittedHWMesh::SplittedHWMesh(const SWMesh* mesh, bool software) : softwareVertexProcessing(software ? 1 : 0)
{
    if (!mesh)
        return;
    // The caller's mesh is only read: the first part works on a copy of it.
    parts.emplace_back(x::H<SWMesh>(mesh->Clone()));
    Split(kBonesPerPart);
    for (Part& part : parts)
        part.MakeHardware(software);
}

void SplittedHWMesh::Split(size_t limit)
{
    // A list, because appending to it while looping leaves the current iterator valid.
    std::list<Part> work(std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
    parts.clear();
    for (auto current = work.begin(); current != work.end();) {
        // A part that was cut is tested again before moving on, and its other half waits at the
        // end of the list. Triangle counts shrink with each cut, and a single triangle stays whole
        // even above the limit.
        if (current->palette.size() <= limit || !current->software || current->software->GetTriangleCount() < 2) {
            ++current;
            continue;
        }
        x::H<SWMesh> first = new SWMesh, second = new SWMesh;
        SWMesh::Bisect(current->software.GetPtr(), first.GetPtr(), second.GetPtr());
        Part half;
        half.software = second;
        // Both halves' bytes still refer to the undivided palette, so it must be copied before
        // RemapBones replaces it.
        half.palette = current->palette;
        current->software = first;
        current->RemapBones();
        half.RemapBones();
        work.push_back(std::move(half));
    }
    parts.assign(std::make_move_iterator(work.begin()), std::make_move_iterator(work.end()));
}

void SplittedHWMesh::Render(IMatrixHolder& holder)
{
    for (Part& part : parts)
        part.Render(holder);
}

bool SWMesh::Bisect(const SWMesh* source, SWMesh* first, SWMesh* second)
{
    if (!source || !first || !second || source->primitiveType != pf::D3DPT_TRIANGLELIST)
        return false;
    const uint32_t triangles = source->GetTriangleCount();
    std::vector<TriangleRecord> records(triangles);
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    // Starts the box at a real vertex, since starting at the origin would make a mesh from x = 10
    // to 12 seem 12 wide.
    if (source->indexCount > 0 && source->indices[0] < source->vertexCount) {
        const x::Vector3_<float> p = source->Position(source->indices[0]);
        low[0] = high[0] = p.x;
        low[1] = high[1] = p.y;
        low[2] = high[2] = p.z;
    }
    for (uint32_t t = 0; t < triangles; ++t) {
        TriangleRecord& r = records[t];
        r.firstIndex = int32_t(3 * t);
        for (int c = 0; c < 3; ++c) {
            const uint16_t index = source->indices[3 * t + c];
            const x::Vector3_<float> p =
                index < source->vertexCount ? source->Position(index) : x::Vector3_<float>{0, 0, 0};
            const float xyz[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                r.corners[c][a] = xyz[a];
                low[a] = std::min(low[a], xyz[a]);
                high[a] = std::max(high[a], xyz[a]);
            }
        }
    }
    // Cuts across the longest extent. Ties go to the later axis: extents 4, 4, 1 choose y and 4,
    // 1, 4 choose z.
    const float ex = high[0] - low[0], ey = high[1] - low[1], ez = high[2] - low[2];
    int32_t axis;
    if (ex > ey && ex > ez)
        axis = 0;
    else if (ex > ey)
        axis = 2;
    else
        axis = ey > ez ? 1 : 2;
    TriangleAxisLess::axis = axis;
    std::sort(records.begin(), records.end(), TriangleAxisLess());

    // With an odd count the second half gets the extra triangle: 5 become 2 and 3.
    const uint32_t half = triangles / 2;
    SWMesh* outputs[2] = {first, second};
    const uint32_t ranges[2][2] = {{0, half}, {half, triangles}};
    for (int o = 0; o < 2; ++o) {
        SWMesh& out = *outputs[o];
        out.Clear();
        out.vertexFormat = source->vertexFormat;
        out.vertexSize = source->vertexSize;
        out.blendGroups = source->blendGroups;
        out.usesFormatWeights = source->usesFormatWeights;
        // The half's triangles in their source order.
        std::vector<int32_t> starts;
        for (uint32_t i = ranges[o][0]; i < ranges[o][1]; ++i)
            starts.push_back(records[i].firstIndex);
        std::sort(starts.begin(), starts.end());
        // Each half numbers its vertices by first use, so indices 8, 3, 8 become 0, 1, 0; a vertex
        // used by both halves is copied into each.
        std::map<uint16_t, uint16_t> renumber;
        out.indices.reserve(starts.size() * 3);
        for (int32_t start : starts)
            for (int c = 0; c < 3; ++c) {
                const uint16_t index = source->indices[size_t(start) + c];
                auto found = renumber.find(index);
                if (found == renumber.end()) {
                    found = renumber.emplace(index, uint16_t(renumber.size())).first;
                    const size_t at = out.vertices.size();
                    // The new bytes are zero, so an index outside the source still gets a vertex
                    // and the numbering stays in step with the data.
                    out.vertices.resize(at + out.vertexSize);
                    if (index < source->vertexCount)
                        std::memcpy(out.vertices.data() + at, source->Vertex(index), out.vertexSize);
                }
                out.indices.push_back(found->second);
            }
        out.indexCount = uint32_t(out.indices.size());
        out.vertexCount = uint32_t(renumber.size());
    }
    return true;
}

bool TriangleAxisLess::operator()(const TriangleRecord& a, const TriangleRecord& b) const
{
    // The middle of the triangle's extent, not the mean of its corners: 0, 0 and 6 give 3.
    auto centre = [](const TriangleRecord& r) {
        const float c0 = r.corners[0][axis], c1 = r.corners[1][axis], c2 = r.corners[2][axis];
        return (std::min({c0, c1, c2}) + std::max({c0, c1, c2})) * 0.5f;
    };
    return centre(a) < centre(b);
}

bool BoundsAxisLess::operator()(const Bounds& a, const Bounds& b) const
{
    // Any axis other than 0 or 1 reads z.
    auto centre = [this](const Bounds& box) {
        const float low = axis == 0 ? box.min.x : axis == 1 ? box.min.y : box.min.z;
        const float high = axis == 0 ? box.max.x : axis == 1 ? box.max.y : box.max.z;
        return (low + high) * 0.5f;
    };
    return centre(a) < centre(b);
}

// Follows the deepest, rightmost path of a tree numbered from 1, with children 2b and 2b + 1,
// where the left side takes p / 2 items and the right the rest. It goes left when the right side
// is shallower. For n = 5, b runs 1, 2, 5, 11 and the result is 12, one more than the highest
// number; n of 1 or less gives 2.
int32_t GetBalancedTreeSize(int32_t n)
{
    int32_t b = 1;
    while (n > 1) {
        int32_t p = 1;
        while (p < n)
            p *= 2;
        n -= p / 2;
        if (p / 4 >= n) {
            n = p / 2;
            b = 2 * b;
        } else {
            b = 2 * b + 1;
        }
    }
    return b + 1;
}

} // namespace zo
