// Feeds arbitrary bytes to the software-mesh reader. Whatever it accepts must hold
// arrays of the sizes its counts claim with every index naming a vertex, and must come
// back unchanged through its own writer.
#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "engine/render/zoMesh.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    x::mStream in(bytes.data(), uint32_t(bytes.size()), false);
    zo::SWMesh mesh;
    try {
        mesh.Load(in);
    } catch (const x::Exception&) {
        return 0;
    }
    if (mesh.indices.size() != mesh.indexCount || mesh.vertices.size() != size_t(mesh.vertexCount) * mesh.vertexSize)
        std::abort();
    for (uint16_t index : mesh.indices)
        if (index >= mesh.vertexCount)
            std::abort();
    volatile float sink = mesh.GetBounds().max.x;
    (void)sink;
    x::mStream out;
    mesh.Save(out);
    out.position = 0;
    zo::SWMesh back;
    back.Load(out);
    if (back.indices != mesh.indices || back.vertices != mesh.vertices || back.vertexFormat != mesh.vertexFormat)
        std::abort();
    return 0;
}
