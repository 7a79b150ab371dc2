// The shapes of a state: facing quads through the particle mesh, debug crosses, and a
// node from a file copied for every particle and placed like it.
#include "tests/engine/particles/ParticleFixture.h"

#include "base/xMemoryStream.h"
#include "base/xStr.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/particles/zoParticleShape.h"
#include "engine/particles/zoParticleShapeMesh.h"
#include "engine/scene/sff/zoSffChunkID.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/support/RecordingDebugPanel.h"

#include <cmath>

using test::ParticleFixture;

namespace {

using V3 = x::Vector3_<float>;

// Particle i stands at x = i, so a position found in a vertex or a matrix tells which particle it
// came from.
zo::StateParticleList Line(size_t n)
{
    zo::StateParticleList list;
    for (size_t i = 0; i < n; ++i) {
        list.emplace_back();
        list.back().position = {float(i), 0, 0};
    }
    return list;
}

// A node file of one plain node, with or without its matrix controller.
void WriteNodeFile(test::InTempFolder& folder, const std::string& path, bool withControl)
{
    x::H<zo::Node> node(new zo::Node);
    node->name = u"pebble";
    if (withControl)
        node->SetControl(new zo::MatrixC);
    x::H<x::mStream> stream(new x::mStream);
    {
        // The writer ends with this block, before the buffer is copied out.
        zo::SffWriter writer(stream.GetPtr(), u"shapes\\pebble.sff");
        // The node is wrapped in a scene chunk, as this is a whole file and not a bare node chunk.
        writer.OpenChunk(zo::SceneID);
        node->Save(writer);
        writer.CloseChunk();
    }
    // The size is passed along because the data is binary; without it the string would end at the
    // first zero byte.
    folder.Write(path, std::string(reinterpret_cast<const char*>(stream->buffer), stream->size));
}

TEST_F(ParticleFixture, AFacingShapeDrawsOneQuadPerParticleWithItsMaterial)
{
    zo::FacingShape shape;
    zo::StateParticleList three = Line(3);
    // Makes the first quad larger than the others, to show that the size is taken from each
    // particle.
    three.front().scale[0] = 2;
    shape.Render(three);
    EXPECT_EQ(zo::particlesDrawn, 0u) << "no material";
    EXPECT_TRUE(script->calls.empty());

    shape.material = new zo::Material;
    EXPECT_EQ(shape.GetMaterial(), shape.material.GetPtr());
    zo::StateParticleList none;
    shape.Render(none);
    EXPECT_TRUE(script->calls.empty()) << "an empty list changes no device state";

    zo::particleMesh->BeginFrame();
    // Drawing moves the write position on, so it has to be read beforehand to find the vertices
    // later.
    const int32_t first = zo::particleMesh->GetQuadBuffer()->GetWritePosition();
    shape.Render(three);
    EXPECT_EQ(zo::particlesDrawn, 3u);
    EXPECT_EQ(Locks().size(), 1u);
    // Half edge from the first scale factor, unturned at a third angle of 0.
    const zo::VertexC* v = Vertices(first);
    // A quad takes four vertices, the upper left corner first and the lower right third. The first
    // particle, at x = 0 with a factor of 2, spans -2 to 2. Vertex 4 opens the second quad, at 1 -
    // 1 = 0.
    EXPECT_FLOAT_EQ(v[0].x, -2);
    EXPECT_FLOAT_EQ(v[0].y, 2);
    EXPECT_FLOAT_EQ(v[2].x, 2);
    EXPECT_FLOAT_EQ(v[4].x, 0);

    // The third angle turns the quad; a quarter turn takes the corner from upper left
    // to upper right.
    zo::StateParticleList turned = Line(1);
    turned.front().orientation.z = 1.5707964f;
    const int32_t at = zo::particleMesh->GetQuadBuffer()->GetWritePosition();
    shape.Render(turned);
    v = Vertices(at);
    EXPECT_NEAR(v[0].x, 1, 1e-5);
    EXPECT_NEAR(v[0].y, 1, 1e-5);

    // A list longer than one lock holds is drawn whole, in locks of that many: the ring
    // discards for each, so the last particle's quad starts again at vertex 0.
    zo::particlesDrawn = 0;
    // Earlier locks and draws are dropped so that the counts below belong to this list alone.
    script->calls.clear();
    // One more than fits, the smallest list that needs a second lock.
    constexpr int32_t kMany = zo::ParticleMesh::kQuadsPerLock + 1;
    zo::StateParticleList many = Line(kMany);
    shape.Render(many);
    EXPECT_EQ(zo::particlesDrawn, uint32_t(kMany));
    EXPECT_EQ(Locks().size(), 2u);
    EXPECT_EQ(script->Calls("DrawPrimitive(").size(), size_t(kMany));
    v = Vertices(0);
    // The middle of two opposite corners is the particle's own x, which for the last one is kMany
    // - 1.
    EXPECT_FLOAT_EQ((v[0].x + v[2].x) / 2, float(kMany - 1));
    zo::particlesDrawn = 0;
    // A list that fills one lock exactly is the other edge of the split and must be drawn whole as
    // well.
    zo::StateParticleList full = Line(zo::ParticleMesh::kQuadsPerLock);
    shape.Render(full);
    EXPECT_EQ(zo::particlesDrawn, uint32_t(zo::ParticleMesh::kQuadsPerLock));
}

TEST(ParticleShapes, TickArmsAreHalfTheSizeTimesEachScale)
{
    zo::TickShape tick;
    EXPECT_EQ(tick.size, 1);
    zo::StateParticleList list = Line(2);
    list.front().position = {1, 1, 1};
    list.front().scale[1] = 2;
    list.front().scale[2] = 3;
    list.front().color = {0.5f, 0.25f, 1, 1};
    tick.Render(list);   // no panel: nothing, and no fault

    test::RecordingDebugPanel panel;
    // Each arm reaches size / 2 * scale from the centre. A size of 2 makes that the scale itself:
    // 1, 2 and 3 along x, y and z.
    tick.size = 2;
    tick.Render(list);
    // Three lines for each of the two particles, those of the first particle coming first.
    ASSERT_EQ(panel.lines.size(), 6u);
    const V3 half[3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
    for (int i = 0; i < 3; ++i) {
        const auto& line = panel.lines[size_t(i)];
        EXPECT_EQ(line.from, V3(1, 1, 1) - half[i]);
        EXPECT_EQ(line.to, V3(1, 1, 1) + half[i]);
        EXPECT_EQ(line.colour.g, 0.25f);
    }
    // The second particle has default scales, so its x arm runs from 0 to 2 around its place at x
    // = 1.
    EXPECT_EQ(panel.lines[3].from, V3(1, 0, 0) - V3(1, 0, 0));
    EXPECT_EQ(panel.lines[3].to, V3(1, 0, 0) + V3(1, 0, 0));
    EXPECT_EQ(panel.lines[3].colour.r, 1);
}

class MeshShapes : public ::testing::Test {
protected:
    test::InTempFolder folder_;
};

TEST_F(MeshShapes, ClonesGrowWithTheParticlesAndNeverShrink)
{
    folder_.MakeFolder("shapes");
    WriteNodeFile(folder_, "shapes/pebble.sff", true);
    zo::MeshShape shape;
    shape.SetFileName(u"shapes\\pebble.sff");
    ASSERT_EQ(shape.GetNodes().size(), 1u);
    // Compared again after growing, to show that the loaded node keeps the first place.
    zo::Node* prototype = shape.GetNodes()[0].GetPtr();
    EXPECT_EQ(prototype->name, u"pebble");

    zo::StateParticleList three = Line(3);
    auto it = three.begin();
    ++it;
    it->position = {4, 5, 6};
    it->scale[0] = 2;
    it->scale[1] = 3;
    it->scale[2] = 4;
    it->orientation = {0, 0, 1.5707964f};
    shape.Prepare(three);
    // Growing leaves one node more than there are particles: 4 for three, and 11 for the ten
    // below.
    ASSERT_EQ(shape.GetNodes().size(), 4u);
    EXPECT_EQ(shape.GetNodes()[0].GetPtr(), prototype) << "the first particle uses the loaded node";
    for (size_t i = 1; i < 4; ++i) {
        // Each clone needs a controller of its own; with a shared one, placing a particle would
        // move the others too.
        ASSERT_NE(shape.GetNodes()[i]->GetControl(), nullptr);
        EXPECT_NE(shape.GetNodes()[i]->GetControl(), prototype->GetControl());
    }
    // The second particle: turned about Z, rows scaled, then placed.
    const x::Matrix4x4 m = shape.GetNodes()[1]->GetControl()->GetMatrix();
    x::Matrix4x4 want;
    // Scaling the rows of the rotation scales the node along its own axes before it is turned. The
    // factors 2, 3 and 4 equal row + 2.
    want.SetRotationEuler({0, 0, 1.5707964f});
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[row][c], want.m[row][c] * float(row + 2), 1e-5) << row << "," << c;
    EXPECT_EQ(m.m[3][0], 4);
    EXPECT_EQ(m.m[3][1], 5);
    EXPECT_EQ(m.m[3][2], 6);
    // The neighbours stay at 0 and 2, so the second particle's pose went to its node alone.
    EXPECT_EQ(shape.GetNodes()[0]->GetControl()->GetMatrix().m[3][0], 0);
    EXPECT_EQ(shape.GetNodes()[2]->GetControl()->GetMatrix().m[3][0], 2);

    zo::StateParticleList ten = Line(10);
    shape.Prepare(ten);
    EXPECT_EQ(shape.GetNodes().size(), 11u);
    // Only the first two nodes are placed again. The tenth still has x = 9 from the list of ten.
    zo::StateParticleList two = Line(2);
    two.front().position = {-3, 0, 0};
    shape.Prepare(two);
    EXPECT_EQ(shape.GetNodes().size(), 11u);
    EXPECT_EQ(shape.GetNodes()[0]->GetControl()->GetMatrix().m[3][0], -3);
    EXPECT_EQ(shape.GetNodes()[9]->GetControl()->GetMatrix().m[3][0], 9) << "surplus clones are left as they were";
}

TEST_F(MeshShapes, TheFileLoadsOnceAndBadFilesLeaveTheShapeEmpty)
{
    folder_.MakeFolder("shapes");
    WriteNodeFile(folder_, "shapes/pebble.sff", false);
    WriteNodeFile(folder_, "shapes/other.sff", true);
    folder_.Write("shapes/broken.sff", std::string("not a scene file at all"));
    zo::MeshShape shape;
    shape.SetFileName(u"shapes\\pebble.sff");
    ASSERT_EQ(shape.GetNodes().size(), 1u);
    // Holding the old node also keeps its address in use, so the check for a new node further down
    // cannot be fooled by memory given out again.
    const x::H<zo::Node> loaded = shape.GetNodes()[0];
    // A node saved without a controller gets one, so that it can be placed.
    ASSERT_NE(loaded->GetControl(), nullptr);
    zo::StateParticleList one = Line(1);
    one.front().position = {7, 0, 0};
    shape.Prepare(one);
    EXPECT_EQ(loaded->GetControl()->GetMatrix().m[3][0], 7);

    EXPECT_EQ(shape.GetNodes().size(), 1u) << "one particle takes the loaded node alone";
    shape.SetFileName(u"shapes\\pebble.sff");
    ASSERT_EQ(shape.GetNodes().size(), 1u) << "the same name keeps the nodes";
    EXPECT_EQ(shape.GetNodes()[0], loaded);

    // The cases run in order on one shape. Each name that cannot be loaded has to clear the nodes
    // of the one before, and the last case shows that the shape still loads after the failures.
    const struct {
        const char16_t* name;
        size_t nodes;
    } cases[] = {
        {u"shapes\\other.sff", 1},      {u"", 0},
        {u"shapes\\missing.sff", 0},    {u"shapes\\broken.sff", 0},
        {u"..\\..\\pebble.sff", 0},     {u"shapes\\pebble.sff", 1},
    };
    for (const auto& c : cases) {
        shape.SetFileName(c.name);
        // The name is kept even when nothing could be loaded from it.
        EXPECT_EQ(shape.GetFileName(), c.name);
        EXPECT_EQ(shape.GetNodes().size(), c.nodes) << x::ToNarrow(c.name);
        shape.Prepare(one);   // an empty shape shows nothing
    }
    EXPECT_NE(shape.GetNodes()[0], loaded) << "a new name loads anew";
    // The same file by its absolute name lies outside the data roots.
    const std::u16string absolute = x::ToWide(folder_.Native("shapes/pebble.sff").c_str());
    // The file exists and was just loaded by its relative name, so an empty shape means that the
    // absolute name was refused and the former node dropped.
    shape.SetFileName(absolute);
    EXPECT_TRUE(shape.GetNodes().empty());
}

} // namespace
