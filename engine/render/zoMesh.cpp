/*
 * Holds meshes in two forms: index and vertex arrays in memory, and ranges of device buffers that
 * can be drawn. A stream is loaded into the memory form, which is checked there, and
 * HWMesh::Create turns it into a device mesh, solid or split according to its blend weights. The
 * vertex format sets the vertex size, on which array sizes, offsets and buffer copies all depend,
 * so it has to be set before the data. Rendering sets the object's matrix, announces the change,
 * and then draws.
 */
#include "engine/render/zoMesh.h"

#include "base/xException.h"
#include "base/xStr.h"
#include "base/xStream.h"
#include "engine/devices/zoGfxCall.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoMeshBuffers.h"
#include "engine/render/zoMeshLayout.h"
#include "engine/render/zoSplitMesh.h"
#include "platform/fx/pfMeshHelpers.h"
#include "script/console/zoEnvironment.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace zo {

void Mesh::Clear()
{
    primitiveType = pf::D3DPT_TRIANGLELIST;
    indexCount = vertexCount = vertexFormat = vertexSize = 0;
    usesFormatWeights = true;
}

// The flag for packed blend indices is changed from UBYTE4 to D3DCOLOR; both take four bytes, so
// the vertex size stays the same. Blend groups described the previous format and are dropped.
void Mesh::SetFVF(uint32_t fvf)
{
    if (fvf & pf::D3DFVF_LASTBETA_UBYTE4)
        fvf = (fvf & ~pf::D3DFVF_LASTBETA_UBYTE4) | pf::D3DFVF_LASTBETA_D3DCOLOR;
    vertexFormat = fvf;
    vertexSize = pf::D3DXGetFVFVertexSize(fvf);
    blendGroups.clear();
}

// The fields are copied one by one onto a default-constructed base, so a field added to either
// class must be added here as well.
SWMesh::SWMesh(const SWMesh& other) : Mesh()
{
    primitiveType = other.primitiveType;
    indexCount = other.indexCount;
    vertexCount = other.vertexCount;
    vertexFormat = other.vertexFormat;
    vertexSize = other.vertexSize;
    blendGroups = other.blendGroups;
    usesFormatWeights = other.usesFormatWeights;
    indices = other.indices;
    vertices = other.vertices;
}

void SWMesh::Clear()
{
    Mesh::Clear();
    indices.clear();
    vertices.clear();
}

// Needs the vertex format set first, as the byte count comes from vertexSize: 24 vertices of 32
// bytes make 768 bytes. Elements already there are kept and added ones are zero.
void SWMesh::Resize(uint32_t newIndices, uint32_t newVertices)
{
    indexCount = newIndices;
    vertexCount = newVertices;
    indices.resize(newIndices);
    vertices.resize(size_t(newVertices) * vertexSize);
}

// Expects the position in the first 12 bytes of the vertex and an index below vertexCount. The
// floats are copied out because a byte array promises no alignment for them.
x::Vector3_<float> SWMesh::Position(uint32_t i) const
{
    x::Vector3_<float> p;
    std::memcpy(&p.x, Vertex(i), 4);
    std::memcpy(&p.y, Vertex(i) + 4, 4);
    std::memcpy(&p.z, Vertex(i) + 8, 4);
    return p;
}

void SWMesh::Save(x::Stream& stream) const
{
    // Tested before anything is written, so a mesh that is too large leaves the stream untouched.
    // The cast to 16 bits would otherwise store 65536 as 0.
    if (indexCount > kMaxStoredIndices)
        throw x::Exception(u"SWMesh::Save() - " + x::UIntToString(indexCount) +
                           u" indices do not fit the stored count of 65535");
    stream << int32_t(primitiveType) << vertexFormat << uint16_t(indexCount);
    if (indexCount > 0)
        for (uint32_t i = 0; i < indexCount; ++i)
            stream << indices[i];
    stream << int32_t(vertexCount);
    if (vertexCount > 0)
        stream.Write(vertices.data(), uint32_t(size_t(vertexCount) * vertexSize));
}

namespace {

// The stored little-endian indices in one read instead of one virtual call each; like
// reading them one by one, what a short stream does not give stays 0.
void ReadIndexBlock(x::Stream& stream, std::vector<uint16_t>& indices)
{
    auto* bytes = reinterpret_cast<uint8_t*>(indices.data());
    const size_t total = indices.size() * 2;
    size_t got = 0;
    while (got < total) {
        // A stream may return less than was asked for, so reading goes on from where it stopped
        // until it gives nothing or reports an error.
        const int32_t n = stream.Read(bytes + got, uint32_t(total - got));
        if (n <= 0)
            break;
        got += size_t(n);
    }
    if constexpr (std::endian::native != std::endian::little)
        for (uint16_t& index : indices)
            index = uint16_t((index >> 8) | (index << 8));
}

} // namespace

// Everything is read into locals and checked before a member is changed, so a short or faulty
// stream leaves the mesh as it was.
void SWMesh::Load(x::Stream& stream)
{
    int32_t type = 0;
    uint32_t fvf = 0;
    uint16_t storedIndices = 0;
    stream >> type >> fvf >> storedIndices;
    // Two bytes an index plus four for the vertex count behind them: 36 indices need 76 bytes.
    // Asking before the allocation keeps a wrong count from reserving memory for data that is not
    // there.
    stream.ExpectBytes(uint64_t(storedIndices) * 2 + 4);
    std::vector<uint16_t> readIndices(storedIndices);
    ReadIndexBlock(stream, readIndices);
    int32_t storedVertices = 0;
    stream >> storedVertices;
    // Works out the vertex size for the stored format without touching this mesh.
    SWMesh probe;
    probe.SetFVF(fvf);
    if (storedVertices < 0)
        throw x::fStreamException(x::fStreamException::readError);
    // A position is three floats, 12 bytes, which GetBounds and Position read from the start of a
    // vertex.
    if (storedVertices > 0 && probe.vertexSize < 12)
        throw x::Exception(u"SWMesh::Load() - vertex format has no position");
    stream.ExpectBytes(uint64_t(storedVertices) * probe.vertexSize);
    std::vector<uint8_t> readVertices(size_t(storedVertices) * probe.vertexSize);
    if (!readVertices.empty() && stream.Read(readVertices.data(), uint32_t(readVertices.size())) !=
                                     int32_t(readVertices.size()))
        throw x::fStreamException(x::fStreamException::readError);
    // The largest index in one pass the compiler can widen, then one comparison.
    uint16_t highest = 0;
    for (uint16_t index : readIndices)
        highest = std::max(highest, index);
    // With 24 vertices the highest valid index is 23. A mesh with indices but no vertices fails
    // here too, since even index 0 is too high.
    if (!readIndices.empty() && highest >= uint32_t(storedVertices))
        throw x::Exception(u"SWMesh::Load() - index past the last vertex");

    SetFVF(fvf);
    primitiveType = type;
    indexCount = storedIndices;
    vertexCount = uint32_t(storedVertices);
    indices = std::move(readIndices);
    vertices = std::move(readVertices);
}

Bounds SWMesh::GetBounds() const
{
    // Without vertices or a full position there is nothing to measure, so a unit box from 0 to 1
    // stands in.
    if (vertexCount == 0 || vertexSize < 12)
        return {{0, 0, 0}, {1, 1, 1}};
    // Four vertices a step, each into lanes of its own, so that the comparisons do not
    // wait on one another. A position is read as four floats straight from the array (the
    // fourth lane is ignored), and only where those stay inside it. "p < low ? p : low"
    // keeps a first vertex that is not a number and skips any later one, as a plain walk.
    using F4 = float __attribute__((vector_size(16)));
    const uint8_t* const data = vertices.data();
    const size_t stride = vertexSize;
    auto load = [&](size_t i) {
        F4 p;
        std::memcpy(&p, data + i * stride, 16);
        return p;
    };
    auto lower = [](F4 low, F4 p) { return p < low ? p : low; };
    auto higher = [](F4 high, F4 p) { return p > high ? p : high; };
    // Counts the vertices at which 16 bytes can be read without leaving the array. Four vertices
    // of 12 bytes make 48: (48 - 16) / 12 + 1 = 3, because a read at the last one, from byte 36,
    // would end at 52. From 16 bytes a vertex upwards, all of them qualify.
    const size_t wide = vertices.size() >= 16 ? std::min<size_t>(vertexCount, (vertices.size() - 16) / stride + 1) : 0;
    F4 first;
    if (wide > 0) {
        first = load(0);
    } else {
        // Reached only by a single vertex of fewer than 16 bytes, so just its 12 position bytes
        // are copied.
        first = F4{};
        std::memcpy(&first, data, 12);
    }
    F4 low0 = first, low1 = first, low2 = first, low3 = first;
    F4 high0 = first, high1 = first, high2 = first, high3 = first;
    // Vertex 0 has already seeded every lane. With wide at 9, the loop takes 1 to 4 and 5 to 8 and
    // leaves nothing over.
    size_t i = 1;
    for (; i + 4 <= wide; i += 4) {
        const F4 a = load(i), b = load(i + 1), c = load(i + 2), d = load(i + 3);
        low0 = lower(low0, a), high0 = higher(high0, a);
        low1 = lower(low1, b), high1 = higher(high1, b);
        low2 = lower(low2, c), high2 = higher(high2, c);
        low3 = lower(low3, d), high3 = higher(high3, d);
    }
    for (; i < wide; ++i) {
        const F4 a = load(i);
        low0 = lower(low0, a), high0 = higher(high0, a);
    }
    low0 = lower(lower(lower(low0, low1), low2), low3);
    high0 = higher(higher(higher(high0, high1), high2), high3);
    float low[3] = {low0[0], low0[1], low0[2]}, high[3] = {high0[0], high0[1], high0[2]};
    // Takes the vertex that was too close to the end for a wide read; there is at most one, and
    // only when a vertex is smaller than 16 bytes.
    for (; i < vertexCount; ++i) {
        float p[3];
        std::memcpy(p, data + i * stride, 12);
        for (int k = 0; k < 3; ++k) {
            low[k] = p[k] < low[k] ? p[k] : low[k];
            high[k] = p[k] > high[k] ? p[k] : high[k];
        }
    }
    return {{low[0], low[1], low[2]}, {high[0], high[1], high[2]}};
}

// Gives null for a null mesh; otherwise the caller receives a newly allocated object. A mesh whose
// first blend group has no weights counts as solid, like one without groups.
HWMesh* HWMesh::Create(const SWMesh* mesh, bool software)
{
    if (!mesh)
        return nullptr;
    const VertexLayout layout(*mesh);
    if (layout.blendGroups.empty() || layout.blendGroups[0].weights < 1) {
        auto* solid = new SolidHWMesh;
        try {
            solid->CopyFrom(*mesh, software);
        } catch (...) {
            delete solid;
            throw;
        }
        return solid;
    }
    return new SplittedHWMesh(mesh, software);
}

void SolidHWMesh::Clear()
{
    Mesh::Clear();
    indexBuffer = nullptr;
    vertexBuffer = nullptr;
}

// The mesh gets a range inside a buffer that others may share, and remembers where it starts. The
// indices are copied unchanged, still counted from the mesh's own first vertex; baseVertex is
// added when drawing.
void SolidHWMesh::CopyFrom(const SWMesh& mesh, bool software)
{
    SetFVF(mesh.vertexFormat);
    primitiveType = mesh.primitiveType;
    vertexCount = mesh.vertexCount;
    indexCount = mesh.indexCount;
    if (indexCount != 0) {
        auto [buffer, start] = VertexBufferManager::AllocateIndices(software, int32_t(indexCount));
        indexBuffer = buffer;
        firstIndex = start;
        if (void* data = indexBuffer->Lock(firstIndex, int32_t(indexCount))) {
            std::memcpy(data, mesh.indices.data(), size_t(indexCount) * 2);
            indexBuffer->Unlock();
        }
    }
    if (vertexCount != 0) {
        auto [buffer, start] =
            VertexBufferManager::AllocateVertices(software, vertexFormat, int32_t(vertexSize), int32_t(vertexCount));
        vertexBuffer = buffer;
        baseVertex = start;
        if (void* data = vertexBuffer->Lock(baseVertex, int32_t(vertexCount), 0)) {
            std::memcpy(data, mesh.vertices.data(), size_t(vertexCount) * vertexSize);
            vertexBuffer->Unlock();
        }
    }
}

// The range is in triangles, from first up to but not including last, and a last of 0 means up to
// the end. OnChange fires after the world matrix is set, so that listeners see this object's
// matrix, and before the draw that uses what they set.
void SolidHWMesh::Render(IMatrixHolder& holder, uint32_t first, uint32_t last)
{
    GfxDevice* device = GetGfxDevice();
    if (!vertexBuffer || !device)
        return;
    x::Matrix4x4 world;
    holder.GetMatrix(0, world);
    device->state.SetWorldMatrix(world);
    device->state.OnChange.Fire();
    holder.Commit();

    Environment* environment = GetEnvironment();
    Program* program = GetProgram();
    const bool trace = program && environment && environment->IsLogRenderCallsRequested();
    if (trace)
        program->Log(u"Mesh::Render(): fvf = " + x::UIntToString(vertexFormat) + u", triangleCount = " +
                         x::UIntToString(indexCount / 3) + u", vertexCount = " +
                         x::UIntToString(vertexCount) + u"\n{\n",
                     false);
    device->SetFVF(vertexFormat);
    device->SetVertexBuffer(0, vertexBuffer.GetPtr(), vertexSize);
    if (indexBuffer) {
        device->SetIndexBuffer(indexBuffer.GetPtr());
        // Never past the mesh's own triangles: its neighbours' ranges follow in the buffer.
        const uint32_t triangles = indexCount / 3;
        // With 12 triangles, first 4 and last 0, end becomes 12 and start 4: eight triangles are
        // drawn, beginning 12 indices after firstIndex. A first past the end gives an empty range
        // and no draw.
        const uint32_t end = last == 0 || last > triangles ? triangles : last;
        const uint32_t start = std::min(first, triangles);
        if (end > start)
            device->DrawIndexedPrimitive(GetPrimitiveType(), baseVertex, 0, vertexCount,
                                         uint32_t(firstIndex) + 3 * start, end - start);
    } else if (vertexCount / 3 > 0) {
        // Without indices, each three vertices in a row form a triangle, and the whole mesh is
        // drawn whatever first and last are.
        StoreDX(device->GetInterface()->DrawPrimitive(GetPrimitiveType(), uint32_t(baseVertex), vertexCount / 3));
        device->CountDraw(vertexCount / 3);
    }
    if (trace)
        program->Log(u"}\n", false);
}

} // namespace zo
