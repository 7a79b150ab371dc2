// The debug panel's shape files as the build writes them, read through the engine's node
// reader and drawn by the panel on the recording device.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "devtools/zoDebugPanelImpl.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoSceneFile.h"
#include "platform/os/pfFiles.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Gives the tests the packs and the current folder that the relative shape file names are looked
// up with. SetUp builds on the device of DeviceFixture, and TearDown undoes the steps in the
// opposite order, the device last.
class ShapeFilesTest : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        MakeAll();
        zo::RegisterMeshNodeKinds();
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        // The old folder has to be read before the switch. The current folder belongs to the whole
        // process, so without the way back in TearDown later tests would resolve relative names
        // under the generated data.
        before_ = std::filesystem::current_path();
        pf::SetCurrentFolder(VK_GENERATED_DATA_DIR);
    }
    void TearDown() override
    {
        pf::SetCurrentFolder(before_.string());
        x::g_PackManager.Reset();
        DeviceFixture::TearDown();
    }
    std::filesystem::path before_;
};

// Each shape is one mesh node whose mesh fills the box its local matrix in the panel
// expects, drawn with the compiled shape effect beside it.
TEST_F(ShapeFilesTest, EachShapeLoadsAsAMeshNodeOfItsUnitBox)
{
    struct Case {
        const char16_t* file;
        // The sphere is centred on the origin, but the box and the cylinder stand on y = 0 with
        // heights 2 and 1, so the panel's matrices have to shift those two down by half their
        // drawn height.
        x::Vector3_<float> low, high;
        size_t triangles;
    } cases[] = {
        {u"engine\\debugpanel\\sphere.sff", {-1, -1, -1}, {1, 1, 1}, 12 * 24 * 2},
        {u"engine\\debugpanel\\box.sff", {-1, 0, -1}, {1, 2, 1}, 12},
        {u"engine\\debugpanel\\cylinder.sff", {-1, 0, -1}, {1, 1, 1}, 24 * 4},
    };
    // The capture starts before the first load, so the check after the loop covers the lines of
    // all three files.
    test::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.file));
        x::H<zo::Node> node = zo::LoadNodeFile(c.file);
        auto* mesh = x::DynamicCast<zo::MeshNode>(node.GetPtr());
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetInstances().size(), 1u);
        zo::MeshInstance& instance = *mesh->GetInstances().front();
        ASSERT_NE(instance.GetMaterial(), nullptr);
        zo::Effect* effect = instance.GetMaterial()->GetEffect();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetName(), u"engine\\debugpanel\\shape.fx");
        EXPECT_NE(effect->GetInterface(), nullptr);
        const x::Box_<float> box = instance.GetLocalBox();
        for (int axis = 0; axis < 3; ++axis) {
            // Indexing from x reads y and z as the next floats, which holds as long as the vector
            // keeps its components side by side.
            EXPECT_NEAR((&box.min.x)[axis], (&c.low.x)[axis], 1e-5f) << axis;
            EXPECT_NEAR((&box.max.x)[axis], (&c.high.x)[axis], 1e-5f) << axis;
        }
        ASSERT_NE(instance.GetHWMesh(), nullptr);
        // Three indices to a triangle: 1728 for the sphere, 36 for the box and 288 for the
        // cylinder.
        EXPECT_EQ(instance.GetHWMesh()->indexCount, 3 * c.triangles);
    }
    for (const std::u16string& line : log.Lines())
        EXPECT_EQ(line.find(u"^1"), std::u16string::npos) << test::Narrow(line);
}

// The panel's shapes carry their colour to the device's texture factor and their
// transform to their node's matrix when the queue draws them.
TEST_F(ShapeFilesTest, ThePanelDrawsEachShapeInItsColourAndPlace)
{
    x::H<zo::DebugPanelImpl> panel(new zo::DebugPanelImpl);
    const x::Matrix4x4 world(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1);
    panel->AddSphere(2, world, {1, 0, 0, 1});
    panel->AddBox({1, 2, 3}, world, {0, 1, 0, 1});
    panel->AddCylinder(0.5f, 4, world, {0, 0, 1, 1});
    ASSERT_EQ(panel->GetShapes().size(), 3u);
    // The last row holds the place. The box takes half extents: its mesh spans y from 0 to 2, so a
    // scale of 2 makes it 4 high and the shift 6 - 2 = 4 centres it on y = 6. The cylinder scales
    // a mesh of height 1 by 4 and gets the same shift.
    const x::Matrix4x4 expected[3] = {
        {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1},
        {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 5, 4, 7, 1},
        {0.5f, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 5, 4, 7, 1},
    };
    // Alpha sits in the top byte, then red, green and blue.
    const uint32_t factors[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        zo::DebugPanelImpl::Geom& geom = *panel->GetShapes()[i];
        EXPECT_EQ(geom.transform, expected[i]);
        EXPECT_NE(geom.GetEffect(), nullptr);
        // Cleared for each shape, so the counts below are of this draw alone.
        script->calls.clear();
        geom.Render();
        // Counting the state with whatever value and then with this colour shows that it is set
        // once and to nothing else.
        EXPECT_EQ(script->Calls("SetRenderState(" + std::to_string(pf::D3DRS_TEXTUREFACTOR) + ",").size(), 1u);
        EXPECT_EQ(script->Calls("SetRenderState(" + std::to_string(pf::D3DRS_TEXTUREFACTOR) + "," +
                                std::to_string(factors[i]) + ")")
                      .size(),
                  1u);
        EXPECT_EQ(geom.node->GetControl()->GetMatrix(), expected[i]);
    }
}

} // namespace
