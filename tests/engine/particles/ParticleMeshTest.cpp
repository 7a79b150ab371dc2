// The particle mesh over the recording device: the corners of the camera-facing quads,
// one lock per list of up to 5000 quads, one fan per particle, the ring's discard, the
// count of particles drawn and the states of Begin.
#include "tests/engine/particles/ParticleFixture.h"

#include "base/xml/xXmlDocument.h"
#include "engine/devices/zoVertexTypes.h"

#include <bit>
#include <cmath>
#include <numbers>

using test::ParticleFixture;

namespace {

using ParticleMesh = ParticleFixture;

// The place and texture coordinates one vertex of a quad should have.
struct Corner {
    float x, y, z, u, v;
};

TEST_F(ParticleMesh, CornersFaceTheCameraInEveryForm)
{
    // A camera rolled by a quarter turn: its right axis is -Y and its up axis +X.
    const x::Matrix4x4 rolled(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // A centre of (1, 2) and a radius of 2 put the sides at x -1 and 3 and at y 0 and 4. The
    // corners run from upper left clockwise, with v at 1 along the top.
    const Corner plain[4] = {{-1, 4, 3, 0, 1}, {3, 4, 3, 1, 1}, {3, 0, 3, 1, 0}, {-1, 0, 3, 0, 0}};
    // The same four places moved on by one corner while the texture coordinates stay in order. The
    // rolled camera agrees: its first corner is the centre minus twice the right axis plus twice
    // the up axis, (1, 2) + (0, 2) + (2, 0) = (3, 4).
    const Corner turned[4] = {{3, 4, 3, 0, 1}, {3, 0, 3, 1, 1}, {-1, 0, 3, 1, 0}, {-1, 4, 3, 0, 0}};
    struct Case {
        const char* name;
        x::Matrix4x4 view;
        bool rotate;
        float angle;
        const Corner* expected;
        // False where a sine and cosine of a quarter turn are involved, since the float cosine of
        // half pi is not exactly zero.
        bool exact;
    } cases[] = {
        {"unrotated", x::Matrix4x4::Identity, false, 0, plain, true},
        {"angle ignored unrotated", x::Matrix4x4::Identity, false, 1.0f, plain, true},
        {"rotated by 0 is exactly unrotated", x::Matrix4x4::Identity, true, 0, plain, true},
        {"rotated a quarter turn", x::Matrix4x4::Identity, true, std::numbers::pi_v<float> / 2, turned, false},
        {"rolled camera", rolled, false, 0, turned, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view is set ahead of BeginFrame so that the quads are built on this case's camera
        // and not on that of the case before.
        Device().state.view = c.view;
        zo::particleMesh->BeginFrame();
        zo::Particle p;
        p.position = {1, 2, 3};
        p.radius = 2;
        p.angle = c.angle;
        p.color = {1, 0.5f, 0, 0.25f};
        const zo::ParticleList list{p};
        // The cases share one mesh, and its ring moves on by four vertices per quad. The position
        // has to be read before drawing, as afterwards it points past the quad.
        const int32_t first = zo::particleMesh->GetQuadBuffer()->GetWritePosition();
        zo::particleMesh->DrawParticles(list, c.rotate);
        const zo::VertexC* v = Vertices(first);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const Corner& e = c.expected[i];
            if (c.exact) {
                EXPECT_EQ(v[i].x, e.x);
                EXPECT_EQ(v[i].y, e.y);
                EXPECT_EQ(v[i].z, e.z);
            } else {
                EXPECT_NEAR(v[i].x, e.x, 1e-5);
                EXPECT_NEAR(v[i].y, e.y, 1e-5);
                EXPECT_NEAR(v[i].z, e.z, 1e-5);
            }
            EXPECT_EQ(v[i].u, e.u);
            EXPECT_EQ(v[i].v, e.v);
            EXPECT_EQ(v[i].colour, zo::ColorToARGB(p.color));
        }
    }
}

TEST_F(ParticleMesh, EachParticleIsOneFanFromOneLockPerList)
{
    zo::particleMesh->BeginFrame();
    const zo::ParticleList three = Particles(3);
    zo::particleMesh->DrawParticles(three, false);
    // Three particles of four vertices of 24 bytes make 288 bytes. The flag 0x1000 is Direct3D's
    // no-overwrite lock, which promises that vertices already handed over are left alone.
    EXPECT_EQ(Locks(), (std::vector<std::string>{"0,288,0x1000)"}));
    // Type 6 is a triangle fan. Each draw starts four vertices after the last and makes two
    // triangles, which adds up to the 6 primitives and 3 calls counted below.
    EXPECT_EQ(script->Calls("DrawPrimitive("),
              (std::vector<std::string>{"DrawPrimitive(6,0,2)", "DrawPrimitive(6,4,2)", "DrawPrimitive(6,8,2)"}));
    EXPECT_EQ(script->Calls("SetFVF("), (std::vector<std::string>{"SetFVF(0x142)"}));
    EXPECT_EQ(Device().primitiveCount, 6);
    EXPECT_EQ(Device().drawCallCount, 3);
    EXPECT_EQ(zo::particlesDrawn, 3u);
    // Vertex 8 opens the third quad, whose particle sits at x = 2 with a radius of 1.
    EXPECT_EQ(Vertices(8)[0].x, 2 - 1.0f);   // the third particle's own corner

    // An empty list touches nothing.
    script->calls.clear();
    zo::particleMesh->DrawParticles({}, true);
    EXPECT_TRUE(script->calls.empty());
}

TEST_F(ParticleMesh, LongListsTakeLocksOfFiveThousandAndTheRingDiscardsWhenFull)
{
    // A full lock is 5000 * 4 * 24 = 480000 bytes and fills the ring. The one particle left over
    // needs 96 bytes and takes the discard flag 0x2000, which gives fresh memory while the device
    // may still be reading the old.
    struct Case {
        size_t particles;
        std::vector<std::string> locks;
        uint32_t draws;
    } cases[] = {
        {5000, {"0,480000,0x1000)"}, 5000},
        // The ring is full after the first lock: the second starts again at vertex 0.
        {5001, {"0,480000,0x1000)", "0,96,0x2000)"}, 5001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.particles);
        zo::particleMesh = new zo::ParticleMesh;
        script->calls.clear();
        zo::particlesDrawn = 0;
        const zo::ParticleList list = Particles(c.particles);
        zo::particleMesh->DrawParticles(list, false);
        EXPECT_EQ(Locks(), c.locks);
        const std::vector<std::string> draws = script->Calls("DrawPrimitive(");
        ASSERT_EQ(draws.size(), c.draws);
        // The last of 5000 quads starts at vertex 4999 * 4 = 19996. The 5001st is back at vertex
        // 0.
        EXPECT_EQ(draws.back(), c.particles == 5000 ? "DrawPrimitive(6,19996,2)" : "DrawPrimitive(6,0,2)");
        EXPECT_EQ(zo::particlesDrawn, c.draws);
    }

    // Two lists in one frame that together overflow the ring: the second discards.
    zo::particleMesh = new zo::ParticleMesh;
    script->calls.clear();
    // Each list takes 12000 vertices. After the first, 8000 of the 20000 remain, too few for the
    // second, which is not split but starts over at 0.
    zo::particleMesh->DrawParticles(Particles(3000), false);
    zo::particleMesh->DrawParticles(Particles(3000), false);
    EXPECT_EQ(Locks(), (std::vector<std::string>{"0,288000,0x1000)", "0,288000,0x2000)"}));
}

TEST_F(ParticleMesh, BeginSetsThePointSizeAndAWorldOfIdentityEndEndsNothingWithoutEffect)
{
    // The quads are built in world space, so a world matrix left over from another draw would
    // scale and move them a second time.
    Device().state.world = x::Matrix4x4(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1);
    zo::particleMesh->Begin();
    EXPECT_EQ(Device().state.world, x::Matrix4x4::Identity);
    // Render states are passed as integers, so the point size travels as the bit pattern of the
    // float: 64.0 becomes 1115684864.
    EXPECT_EQ(script->Calls("SetRenderState(166,"),
              (std::vector<std::string>{"SetRenderState(166," +
                                        std::to_string(std::bit_cast<uint32_t>(64.0f)) + ")"}));
    zo::particleMesh->End();
}

TEST_F(ParticleMesh, ReleaseDropsTheBuffersAndRestoreMakesThemAnew)
{
    // Room for 5000 particles in both buffers: a quad takes four vertices, a point takes one.
    EXPECT_EQ(zo::particleMesh->GetQuadBuffer()->GetVertexBuffer().GetCapacity(), 20000);
    EXPECT_EQ(zo::particleMesh->GetPointBuffer()->GetVertexBuffer().GetCapacity(), 5000);
    zo::particleMesh->ReleaseDeviceObjects();
    EXPECT_EQ(zo::particleMesh->GetQuadBuffer(), nullptr);
    // Drawing between release and restore has to be harmless, and it must not count particles that
    // were not drawn.
    zo::particleMesh->DrawParticles(Particles(2), false);   // nothing to draw with
    EXPECT_EQ(zo::particlesDrawn, 0u);
    zo::particleMesh->RestoreDeviceObjects();
    zo::particleMesh->DrawParticles(Particles(2), false);
    EXPECT_EQ(zo::particlesDrawn, 2u);
}

TEST(RunMaterialPasses, WithoutMaterialTheDrawRunsOnce)
{
    int runs = 0;
    // A missing material means one plain pass, not none, so geometry without a material still
    // appears.
    zo::RunMaterialPasses(nullptr, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

} // namespace

namespace {

TEST(Particle, MadeByNameItStartsResetAndReadsItsProperties)
{
    x::H<x::ManipulatedObject> object(x::ClassRegistry::Instance().CreateObject(u"Particle"));
    // The cast only borrows the object. The handle above keeps it alive and must stay in scope as
    // long as p is used.
    auto* p = dynamic_cast<zo::Particle*>(object.GetPtr());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->radius, 1.0f);
    EXPECT_EQ(p->color, (x::Color4_<float>{1, 1, 1, 1}));
    EXPECT_EQ(p->lifeTime, 0.0f);
    x::xml::Document document;
    document.Parse(u"<Particle position='(1, 2, 3)' radius='0.5' angle='2' idata='-4' color='(0, 0.5, 1, 0.25)'/>");
    p->LoadFromTag(document.root);
    EXPECT_EQ(p->position, (x::Vector3_<float>{1, 2, 3}));
    // The box reaches one radius from the position on every axis: 1 - 0.5 to 1 + 0.5 along x.
    EXPECT_EQ(p->GetBox(), (x::Box_<float>{{0.5f, 1.5f, 2.5f}, {1.5f, 2.5f, 3.5f}}));
    EXPECT_EQ(p->idata, -4);
    EXPECT_EQ(p->color.a, 0.25f);
    // Reset must undo what the tag has loaded and bring back the values the particle was created
    // with, so that a reused one carries nothing over.
    p->Reset();
    EXPECT_EQ(p->position, (x::Vector3_<float>{0, 0, 0}));
    EXPECT_EQ(p->radius, 1.0f);
    EXPECT_EQ(p->idata, 0);
}

} // namespace
