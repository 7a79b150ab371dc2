// The nodes that carry particles: a system moved, switched, updated and submitted with
// its node, the view widened by its particles; sprites read from and written to scene
// files (sprite chunks), faded by the camera's distance and drawn as one quad.
#include "tests/engine/particles/ParticleFixture.h"

#include "base/xException.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/particles/zoParticleSystemNode.h"
#include "engine/particles/zoSpriteNode.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "platform/os/pfFiles.h"
#include "tests/engine/scene/sff/SffTestSupport.h"
#include "tests/support/RecordingStateServices.h"
#include "tests/support/SffBuilder.h"
#include "tests/support/TempFolder.h"

#include <functional>

using test::ParticleFixture;

namespace {

using Bytes = sfftest::Bytes;

// Notes what its node asks of it; its particles lie where the test puts them.
class Journal : public zo::ParticleSystem {
public:
    // Keeps only the pointer, so the string must outlive the journal; the tests declare it before
    // the node that owns the system.
    explicit Journal(std::string* log) : log_(log) {}
    // The clone writes to the same log as its source but starts with default bounds.
    x::H<zo::ParticleSystem> Clone() override
    {
        *log_ += "clone ";
        return x::H<zo::ParticleSystem>(new Journal(log_));
    }
    // Only the x translation is noted, cut to a whole number: a world matrix built by Translate(3,
    // 0, 0) gives "move3 ".
    void SetTransform(const x::Matrix4x4& world) override
    {
        *log_ += "move" + std::to_string(int(world.m[3][0])) + " ";
    }
    void SetEmitting(bool on) override { *log_ += on ? "on " : "off "; }
    void Update() override { *log_ += "update "; }
    void Submit() override { *log_ += "submit "; }
    void Render() override { *log_ += "render "; }
    // Not logged, so the expected logs do not depend on how often the node asks for the box.
    void GetParticleBounds(x::Box_<float>& out) override { out = bounds; }

    // Set directly by the tests between calls, to move the particles without touching the node.
    x::Box_<float> bounds;

private:
    std::string* log_;
};

// Vectors are rows here, so the offset goes into the fourth row; the other elements stay as the
// default constructor leaves them.
x::Matrix4x4 Translate(float x, float y, float z)
{
    x::Matrix4x4 m;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

// A camera at the origin looking down +z, 1 to 100 units deep, a right angle wide.
void LookDownZ()
{
    // The current camera is global and outlives the test body, which is why TearDown clears it.
    zo::Camera::current = new zo::Camera;
    // far / (far - near) for planes at 1 and 100. Depth comes out as (z * q - q) / z, which is 0
    // at z = 1 and 1 at z = 100. With unit x and y scales the view reaches as far sideways as it
    // is deep.
    const float q = 100.0f / 99.0f;
    zo::Camera::current->SetViewProjection(x::Matrix4x4::Identity,
                                           x::Matrix4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -q, 0));
}

// Adds to the particle fixture what sprites need to find their description files: a temporary
// current folder with a data folder in it, and a pack manager.
class ParticleNodes : public ParticleFixture {
protected:
    // The chunks name a description as glow.xml while the tests write data/glow.xml, so the folder
    // and the pack must both be in place before the first Read.
    void SetUp() override
    {
        ParticleFixture::SetUp();
        pf::SetCurrentFolder(folder.Native());
        folder.MakeFolder("data");
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    }
    // The camera and the pack manager are globals, so they are dropped here, ahead of the base
    // fixture's own teardown, and the next test starts without them.
    void TearDown() override
    {
        zo::Camera::current = nullptr;
        x::g_PackManager.Reset();
        ParticleFixture::TearDown();
    }
    // The root node of a file that holds one node chunk.
    static x::H<zo::Node> Read(const Bytes& bytes)
    {
        auto reader = sfftest::ReaderOver(bytes);
        // LoadChunks reads the body of a chunk into a node that exists already, so the id of the
        // outer node chunk has to be consumed first. The node returned stands for that chunk, and
        // the sprites are its children.
        reader->ReadChunkId();
        x::H<zo::Node> node(new zo::Node);
        node->LoadChunks(*reader);
        return node;
    }
    // Gives null for an index past the end as well as for a child of another type, so callers
    // assert on the result before using it. The pointer is borrowed: the root must stay alive
    // while the sprite is in use.
    static zo::SpriteNode* Sprite(const x::H<zo::Node>& root, size_t i = 0)
    {
        if (root->GetChildren().size() <= i)
            return nullptr;
        return dynamic_cast<zo::SpriteNode*>(root->GetChildren()[i].GetPtr());
    }
    // Turns the outcome of a read into text. Data that loads gives "(none)", which matches no
    // expected error, so a chunk accepted by mistake fails its case. Only x::Exception is caught;
    // anything else fails the test by itself.
    static std::u16string ErrorOf(const Bytes& bytes)
    {
        try {
            Read(bytes);
        } catch (const x::Exception& e) {
            return e.GetText();
        }
        return u"(none)";
    }
    // An effect chunk without effect or parameters.
    static test::SffBuilder& Material(test::SffBuilder& b)
    {
        // Closes its own chunk and no other, so the caller goes on writing inside the sprite
        // chunk.
        return b.Id(zo::EffectID).WideString(u"").WideString(u"").Int32(0).Close();
    }

    test::TempFolder folder;
};

TEST_F(ParticleNodes, SystemFollowsItsNodeOnlyInFramesItMovedAndOnlyWhileVisible)
{
    std::string log;
    x::H<zo::ParticleSystemNode> node(new zo::ParticleSystemNode);
    node->system = new Journal(&log);
    x::H<zo::MatrixC> control(new zo::MatrixC);
    // The test keeps its own handle to the controller and moves the node through it later.
    node->SetControl(control.GetPtr());
    control->SetMatrix(Translate(3, 0, 0));
    test::RecordingStateServices services;
    node->Update();
    node->Update();   // standing still
    // The second frame has no "move", as the matrix is the same as before, but emission is
    // switched on and the system updated in both frames.
    EXPECT_EQ(log, "move3 on update on update ");
    // Each Update opens and closes its section once, whether or not the node moved.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"BeginSection UpdateParticleNodes", "EndSection",
                                                        "BeginSection UpdateParticleNodes", "EndSection"}));
    EXPECT_FALSE(node->IsStatic());

    log.clear();
    node->visible = false;
    // The node is moved while hidden, so a system that still followed it would log "move5".
    control->SetMatrix(Translate(5, 0, 0));
    node->Update();
    EXPECT_EQ(log, "") << "a hidden node's system is neither moved nor updated";

    // A node without a system does nothing of its own.
    x::H<zo::ParticleSystemNode> empty(new zo::ParticleSystemNode);
    // Update, RenderSelf and GetMaterial all have to cope with a null system.
    empty->Update();
    empty->RenderSelf();
    EXPECT_EQ(empty->GetMaterial(), nullptr);

    // A copy holds a fresh clone of the system.
    log.clear();
    // The shared log shows that the copy was made through the system's own Clone, and that copying
    // alone neither moves nor updates either system.
    x::H<zo::ParticleSystemNode> copy(static_cast<zo::ParticleSystemNode*>(node->Clone()));
    EXPECT_EQ(log, "clone ");
    ASSERT_TRUE(copy->system);
    EXPECT_NE(copy->system.GetPtr(), node->system.GetPtr());
}

TEST_F(ParticleNodes, ParticlesInViewKeepAnOutOfViewNodeDrawn)
{
    LookDownZ();
    std::string log;
    x::H<zo::ParticleSystemNode> node(new zo::ParticleSystemNode);
    // The node's handle owns the journal; the plain pointer is kept to change the bounds between
    // the checks.
    auto* journal = new Journal(&log);
    node->system = journal;
    // With the node itself behind the camera, only the particles' box can bring it into view.
    node->SetWorldMatrix(Translate(0, 0, -50));   // behind the camera
    struct Case {
        const char* name;
        x::Box_<float> particles;
        // The flag goes into FrustumTest and comes back changed or unchanged. The test can clear
        // it, as in the second case, but must not set it for a node that came in hidden, even with
        // particles at z 9 to 11, well inside the view.
        bool drawSelfIn, drawSelfOut;
    } cases[] = {
        {"particles in view", {{-1, -1, 9}, {1, 1, 11}}, true, true},
        {"particles behind too", {{-1, -1, -60}, {1, 1, -40}}, true, false},
        {"hidden node stays hidden", {{-1, -1, 9}, {1, 1, 11}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal->bounds = c.particles;
        // Both flags are passed by reference and start from the same value in every case; only
        // drawSelf is checked.
        bool drawSelf = c.drawSelfIn, drawChildren = c.drawSelfIn;
        node->FrustumTest(drawSelf, drawChildren);
        EXPECT_EQ(drawSelf, c.drawSelfOut);
    }
    log.clear();
    journal->bounds = {{-1, -1, -60}, {1, 1, -40}};
    // RenderPass makes its own check of the view: a box from z -60 to -40 gets nothing submitted.
    node->RenderPass();
    EXPECT_EQ(log, "") << "out of view";
    journal->bounds = {{-1, -1, 9}, {1, 1, 11}};
    // In view the pass only submits the system; the drawing itself waits for Render.
    node->RenderPass();
    EXPECT_EQ(log, "submit ");
    node->Render();
    EXPECT_EQ(log, "submit render ");
}

TEST_F(ParticleNodes, SpriteChunksWithAndWithoutTheInterval)
{
    folder.Write("data/glow.xml", "<Sprite radius='0.25' color='(1, 0.5, 0, 1)'/>");
    test::SffBuilder b;
    // A sprite chunk holds a flag byte, two floats if the flag is not 0, the name of a
    // description, and then child chunks such as a material or a name.
    b.Id(zo::NodeID);
    // With a flag of 0 the description's name follows at once; floats written here would be read
    // as part of it.
    b.Id(zo::SpriteID).Byte(0).WideString(u"").Close();
    b.Id(zo::SpriteID).Byte(1).Float(2).Float(10).WideString(u"glow.xml");
    // The label marks the effect chunk, so that the third sprite can refer to it. Material closes
    // the effect; the two Close calls then end the name chunk and the sprite chunk.
    Material(b.Label("material")).Id(zo::NameID).WideString(u"flare").Close().Close();
    b.Id(zo::SpriteID).Byte(7).Float(0).Float(0).WideString(u"").Reference("material").Close();
    b.Close();
    x::H<zo::Node> root = Read(b.Build());
    ASSERT_EQ(root->GetChildren().size(), 3u);

    zo::SpriteNode* plain = Sprite(root, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->useInterval);
    // An empty description leaves the particle at its defaults: radius 1 and opaque white.
    EXPECT_EQ(plain->GetParticle().radius, 1.0f);
    EXPECT_EQ(plain->GetParticle().color, (x::Color4_<float>{1, 1, 1, 1}));
    EXPECT_EQ(plain->material, nullptr);

    zo::SpriteNode* glow = Sprite(root, 1);
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->useInterval);
    EXPECT_EQ(glow->GetLoadedInterval(), (x::Interval_<float>{2, 10}));
    // The squares are derived while loading, 2 * 2 and 10 * 10, ready to be compared with a
    // squared distance.
    EXPECT_EQ(glow->GetMinDistanceSq(), 4.0f);
    EXPECT_EQ(glow->GetMaxDistanceSq(), 100.0f);
    EXPECT_EQ(glow->GetParticle().radius, 0.25f);
    EXPECT_EQ(glow->GetParticle().color, (x::Color4_<float>{1, 0.5f, 0, 1}));
    EXPECT_EQ(glow->name, u"flare");
    ASSERT_NE(glow->material, nullptr);
    EXPECT_EQ(glow->description, u"glow.xml");

    zo::SpriteNode* shared = Sprite(root, 2);
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->useInterval) << "any byte but 0 fades";
    // The reference yields the same material object, not an equal copy.
    EXPECT_EQ(shared->material.GetPtr(), glow->material.GetPtr());
}

TEST_F(ParticleNodes, BadSpriteChunksStopTheReaderWithTheirError)
{
    folder.Write("data/odd.xml", "<Sprite size='2'/>");
    folder.Write("data/nested.xml", "<Sprite radius='2'><Halo/></Sprite>");
    struct Case {
        const char* what;
        // Writes what follows the sprite's id. The cases close neither the sprite nor the node
        // chunk.
        std::function<void(test::SffBuilder&)> body;
        // Looked for anywhere in the error text, not only at its beginning, so what surrounds it
        // may differ.
        std::u16string start;
    } cases[] = {
        {"unknown child (77 is no chunk's id)", [](test::SffBuilder& b) { b.Byte(0).WideString(u"").Id(77); },
         u"#Unknown(77) - Invalid child of SpriteNode"},
        {"interval cut short", [](test::SffBuilder& b) { b.Byte(1).Float(1); }, u"#Sprite - Invalid size 8"},
        {"no flag", [](test::SffBuilder&) {}, u"#Sprite - Invalid size 1"},
        {"outside the data", [](test::SffBuilder& b) { b.Byte(0).WideString(u"..\\..\\secret.xml"); },
         u"#Sprite - Invalid sprite description ..\\..\\secret.xml"},
        {"unknown attribute", [](test::SffBuilder& b) { b.Byte(0).WideString(u"odd.xml"); }, u"'size' : unknown attribute"},
        {"child tag", [](test::SffBuilder& b) { b.Byte(0).WideString(u"nested.xml"); }, u"'Halo' : unknown tag"},
        {"missing description", [](test::SffBuilder& b) { b.Byte(0).WideString(u"none.xml"); },
         u"Failed to open file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::SffBuilder b;
        b.Id(zo::NodeID).Id(zo::SpriteID);
        c.body(b);
        const std::u16string error = ErrorOf(b.Build());
        // The narrowing keeps one byte of each character; it serves only to print the error when a
        // case fails.
        EXPECT_NE(error.find(c.start), std::u16string::npos) << std::string(error.begin(), error.end());
    }
}

TEST_F(ParticleNodes, SavedSpriteReadsBackWithItsIntervalMaterialAndDescription)
{
    x::H<zo::Node> root(new zo::Node);
    x::H<zo::SpriteNode> sprite(new zo::SpriteNode);
    sprite->useInterval = true;
    // The upper limit is 6, so the sprite read back must report a squared maximum of 36.
    sprite->SetLoadedInterval({1.5f, 6});
    sprite->material = new zo::Material;
    sprite->name = u"lamp";
    root->AddChild(sprite.GetPtr());
    x::H<zo::SpriteNode> second(new zo::SpriteNode);
    // Both sprites hold the same material, which lets the check below tell a reference from a
    // second copy.
    second->material = sprite->material;
    root->AddChild(second.GetPtr());

    x::H<x::mStream> stream(new x::mStream);
    {
        // The writer lives in a block of its own, so it is finished before the stream is read.
        zo::SffWriter writer(stream.GetPtr(), u"a.sff");
        root->Save(writer);
    }
    x::H<zo::Node> back = Read(sfftest::Written(*stream));
    ASSERT_EQ(back->GetChildren().size(), 2u);
    zo::SpriteNode* read = Sprite(back, 0);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->useInterval);
    EXPECT_EQ(read->GetLoadedInterval(), (x::Interval_<float>{1.5f, 6}));
    EXPECT_EQ(read->GetMaxDistanceSq(), 36.0f);
    EXPECT_EQ(read->name, u"lamp");
    ASSERT_NE(read->material, nullptr);
    zo::SpriteNode* other = Sprite(back, 1);
    ASSERT_NE(other, nullptr);
    // This sprite never had an interval, so the flag must come back as false although its
    // sibling's is true.
    EXPECT_FALSE(other->useInterval);
    EXPECT_EQ(other->material.GetPtr(), read->material.GetPtr()) << "written once, then referenced";

    // The description's name survives a save, so the look comes back with it.
    folder.Write("data/glow.xml", "<Sprite radius='3'/>");
    test::SffBuilder b;
    b.Id(zo::NodeID).Id(zo::SpriteID).Byte(0).WideString(u"glow.xml").Close().Close();
    // Loading is what gives the sprite its description name, so it has to be read once before it
    // can be saved with it.
    x::H<zo::Node> loaded = Read(b.Build());
    x::H<x::mStream> again(new x::mStream);
    {
        zo::SffWriter writer(again.GetPtr(), u"a.sff");
        loaded->Save(writer);
    }
    // Held in a named handle because the sprite pointer taken from it is only borrowed.
    const x::H<zo::Node> reread = Read(sfftest::Written(*again));
    zo::SpriteNode* glow = Sprite(reread);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->GetParticle().radius, 3.0f);
}

TEST_F(ParticleNodes, SpriteFadesWithTheSquaredDistanceToTheCamera)
{
    LookDownZ();
    struct Case {
        // Alpha is (d² - min²) / (max² - min²), kept within 0 and 1, so a sprite grows more opaque
        // with distance. For 0 to 10 at 5 that is 25 / 100, and for 2 to 10 at 6 it is (36 - 4) /
        // (100 - 4). Equal limits leave no range to divide by and give 1, even at a distance of 1,
        // nearer than both.
        float min, max, distance, alpha;
    } cases[] = {
        {0, 10, 5, 0.25f}, {0, 10, 20, 1}, {4, 4, 1, 1}, {2, 10, 1, 0}, {2, 10, 6, 32.0f / 96.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        x::H<zo::SpriteNode> sprite(new zo::SpriteNode);
        sprite->useInterval = true;
        sprite->SetLoadedInterval({c.min, c.max});
        // The camera stands at the origin, so the z offset is the distance.
        sprite->SetWorldMatrix(Translate(0, 0, c.distance));
        // Takes the particle's position from the node's world matrix and works out the alpha in
        // the same step.
        sprite->UpdateTransform();
        EXPECT_EQ(sprite->GetParticle().position, (x::Vector3_<float>{0, 0, c.distance}));
        EXPECT_FLOAT_EQ(sprite->GetParticle().color.a, c.alpha);
    }
    // Without the interval the alpha is left as loaded.
    x::H<zo::SpriteNode> steady(new zo::SpriteNode);
    steady->GetParticle().color.a = 0.5f;
    steady->SetWorldMatrix(Translate(0, 0, 5));
    steady->UpdateTransform();
    EXPECT_EQ(steady->GetParticle().color.a, 0.5f);

    // The reflected interval brings its squares along.
    x::ClassProperty* interval = zo::SpriteNode::GetStaticClass()->FindProperty(u"m_LoadedInterval");
    ASSERT_NE(interval, nullptr);
    // Setting the property from text must go the way of SetLoadedInterval. Writing only the field
    // would leave the squares at their old values instead of 9 and 25. They follow even though
    // this sprite does not use its interval.
    interval->SetText(steady.GetPtr(), u"(3, 5)");
    EXPECT_EQ(steady->GetMinDistanceSq(), 9.0f);
    EXPECT_EQ(steady->GetMaxDistanceSq(), 25.0f);
}

TEST_F(ParticleNodes, SpriteDrawsOneQuadAndItsCopyHasNoMaterial)
{
    x::H<zo::SpriteNode> sprite(new zo::SpriteNode);
    sprite->GetParticle().radius = 2;
    sprite->useInterval = true;
    sprite->SetLoadedInterval({1, 2});
    // The particle already lies in world space, so a node matrix left on the device would move the
    // quad a second time. Render has to replace this one with the identity.
    Device().state.world = Translate(1, 2, 3);
    sprite->Render();
    EXPECT_EQ(Device().state.world, x::Matrix4x4::Identity);
    // One lock at offset 0 takes the four corners, 24 bytes each, and one draw call turns them
    // into two triangles.
    EXPECT_EQ(Locks(), (std::vector<std::string>{"0,96,0x1000)"}));
    EXPECT_EQ(script->Calls("DrawPrimitive("), (std::vector<std::string>{"DrawPrimitive(6,0,2)"}));
    EXPECT_EQ(zo::particlesDrawn, 1u);

    sprite->material = new zo::Material;
    // Cloned after the material was set, so the null below means the copy dropped it. Radius, flag
    // and interval do carry over, with the squared maximum of 2 * 2.
    x::H<zo::SpriteNode> copy(static_cast<zo::SpriteNode*>(sprite->Clone()));
    EXPECT_EQ(copy->material, nullptr);
    EXPECT_EQ(copy->GetParticle().radius, 2.0f);
    EXPECT_EQ(copy->GetMaxDistanceSq(), 4.0f);
    EXPECT_TRUE(copy->useInterval);
}

} // namespace
