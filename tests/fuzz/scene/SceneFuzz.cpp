/*
 * Tries the same bytes first as a scene and then as a node file, each load over a fresh stream. A
 * failed load must carry an error text, or the process aborts. A scene that loads goes to Frame,
 * which sets the global camera and runs the update, visibility and batch steps. It is then saved
 * and loaded again unless AnyProps finds a prop in it.
 */
#include "tests/fuzz/scene/SceneFuzz.h"

#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoCell.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/node/NodeBytes.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {

namespace {

using Bytes = std::vector<uint8_t>;

x::H<x::Stream> Over(const uint8_t* data, size_t size)
{
    return x::H<x::Stream>(new x::mStream(data, static_cast<uint32_t>(size), false));
}

void Frame(zo::Scene& scene)
{
    zo::Camera::current = new zo::Camera;
    // Clears the global camera on each way out, the early return and a thrown exception included,
    // so the next input does not see it.
    struct Release {
        ~Release() { zo::Camera::current = nullptr; }
    } release;
    // NaN fails both comparisons, so it is refused along with infinities and values of 1e6 or more
    // in size.
    const auto moderate = [](float v) { return v > -1e6f && v < 1e6f; };
    if (!scene.GetCells().empty()) {
        // The eye inside the first cell, looking along +z.
        const x::Box_<float>& box = scene.GetCells()[0]->box;
        for (float v : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z})
            if (!moderate(v))
                return;
        x::Matrix4x4 view;
        // The translation is the negated centre: a box from z = 5 to z = 15 gives -10, which puts
        // the eye at z = 10.
        view.m[3][0] = -(box.min.x + box.max.x) * 0.5f;
        view.m[3][1] = -(box.min.y + box.max.y) * 0.5f;
        view.m[3][2] = -(box.min.z + box.max.z) * 0.5f;
        zo::Camera::current->SetView(view);
    }
    scene.Update();
    scene.UpdateVisibility(false);
    scene.BuildBatch();
    scene.UpdateVisibility(true);
    scene.BuildBatch();
}

} // namespace

void LoadScene(const uint8_t* data, size_t size)
{
    static const bool pack = (UseDataPack(), true);
    (void)pack;
    x::H<zo::Scene> scene;
    try {
        scene = zo::LoadSceneFile(Over(data, size).GetPtr(), u"fuzz\\scene.sff");
    } catch (const x::Exception& e) {
        if (e.GetText().empty()) {
            std::fprintf(stderr, "a scene error without a text\n");
            std::abort();
        }
    }
    if (scene) {
        Frame(*scene);
        AnyProps props;
        scene->Enumerate(&props);
        if (!props.found) {
            x::H<x::mStream> written(new x::mStream);
            zo::SaveSceneFile(scene.GetPtr(), written.GetPtr(), u"again.sff");
            try {
                // The result is dropped; only an exception counts as a failure here.
                zo::LoadSceneFile(Over(written->buffer, written->size).GetPtr(), u"again.sff");
            } catch (const x::Exception& e) {
                std::fprintf(stderr, "a written scene does not read back: %s\n", e.what());
                std::abort();
            }
        }
    }
    try {
        x::H<zo::Node> node = zo::LoadNodeFile(Over(data, size).GetPtr(), u"fuzz\\node.sff");
        node->Update();
    } catch (const x::Exception& e) {
        if (e.GetText().empty()) {
            std::fprintf(stderr, "a node file error without a text\n");
            std::abort();
        }
    }
}

} // namespace fuzz
