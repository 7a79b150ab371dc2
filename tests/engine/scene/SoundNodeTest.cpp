// The sound node on the recording sound device: loading by name, the first update that
// starts the loop with the node's parameters, position and velocity every update.
#include "tests/engine/devices/SoundTestSupport.h"

#include "base/xObjectXml.h"
#include "engine/devices/zoSoundBuffer3D.h"
#include "engine/scene/zoSoundNode.h"
#include "tests/support/LogCapture.h"

#include <cmath>

namespace {

using test::SoundTest;

// The position lies in the fourth row, m[3][0] to m[3][2]; the other entries are those of a
// default matrix.
x::Matrix4x4 At(float x, float y, float z)
{
    x::Matrix4x4 m;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

class SoundNodeTest : public SoundTest {
protected:
    // A node placed by its own controller, so that moving it is setting its matrix.
    x::H<zo::SoundNode> MakeNode()
    {
        x::H<zo::SoundNode> node(new zo::SoundNode);
        node->MakeOwnControl();
        return node;
    }
    // Plays one frame: the matrix and the frame time have to be set before Update, which reads
    // both. FrameTime is global and keeps the value after the call.
    void MoveTo(zo::SoundNode& node, float x, float y, float z, float dt)
    {
        node.GetControl()->SetMatrix(At(x, y, z));
        zo::FrameTime = dt;
        node.Update();
    }
};

// Setting the file name loads the sound but leaves it silent; the first update starts it. The
// distances, volume and delay set before the load must have reached the sound by then.
TEST_F(SoundNodeTest, FirstUpdateStartsTheLoopWithTheParameters)
{
    WriteMono("hum.wav");
    x::H<zo::SoundNode> node = MakeNode();
    EXPECT_EQ(node->GetMinDistance(), 5.0f);
    EXPECT_EQ(node->GetMaxDistance(), 50.0f);
    EXPECT_EQ(node->GetVolume(), 1.0f);
    EXPECT_EQ(node->GetRepeatDelay(), (x::Interval_<float>{0, 0}));
    node->SetMinDistance(2);
    node->SetMaxDistance(20);
    node->SetVolume(0.5f);
    node->SetRepeatDelay(1, 3);
    node->SetSoundFilename(u"hum.wav");
    ASSERT_NE(node->GetSound(), nullptr);
    EXPECT_FALSE(node->IsStarted());
    // The recording buffer shows what the device was told, while GetSound() shows the engine's
    // side of the same sound.
    pf::sound::RecordingBuffer* rec = Rec(node->GetSound());
    ASSERT_NE(rec, nullptr);
    EXPECT_FALSE(rec->playing);

    MoveTo(*node, 1, 2, 3, 0.02f);
    EXPECT_TRUE(node->IsStarted());
    EXPECT_TRUE(rec->playing);
    EXPECT_TRUE(node->GetSound()->IsLooping());
    EXPECT_EQ(rec->minDistance, 2.0f);
    EXPECT_EQ(rec->maxDistance, 20.0f);
    EXPECT_EQ(node->GetSound()->GetVolume(), 0.5f);
    float low = 0, high = 0;
    node->GetSound()->GetRepeatDelay(low, high);
    EXPECT_EQ(low, 1.0f);
    EXPECT_EQ(high, 3.0f);
    EXPECT_EQ(rec->position[0], 1.0f);
    EXPECT_EQ(rec->position[2], 3.0f);
    EXPECT_EQ(node->GetSound()->GetPosition(), (x::Vector3_<float>{1, 2, 3}));

    // Later changes reach the playing sound at once; it is started once only.
    node->SetMaxDistance(30);
    EXPECT_EQ(rec->maxDistance, 30.0f);
    MoveTo(*node, 1, 2, 3, 0.02f);
    // Two updates so far, one call to play.
    EXPECT_EQ(rec->plays, 1);
}

// The velocity is the new position minus the one kept from the last update, divided by the frame
// time. Each row below starts where the row before it ended, so their order matters.
TEST_F(SoundNodeTest, VelocityIsTheMovementOverTheFrameTime)
{
    WriteMono("hum.wav");
    x::H<zo::SoundNode> node = MakeNode();
    node->SetSoundFilename(u"hum.wav");
    pf::sound::RecordingBuffer* rec = Rec(node->GetSound());
    ASSERT_NE(rec, nullptr);
    // From 4 to 7 in 0.5 gives 3 / 0.5 = 6. From 7 to 5 in -0.5 gives -2 / -0.5 = 4: the sign of
    // the frame time is not dropped.
    const struct {
        float x, dt;
        x::Vector3_<float> velocity;
    } steps[] = {
        {4, 0, {0, 0, 0}},          // no time: no velocity, but the position is kept
        {7, 0.5f, {6, 0, 0}},       // 3 units in half a second
        {7, 0.00005f, {0, 0, 0}},   // below the threshold
        {5, -0.5f, {4, 0, 0}},      // a frame time is taken as it comes
        {5, 0.25f, {0, 0, 0}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.x);
        MoveTo(*node, s.x, 0, 0, s.dt);
        EXPECT_EQ(node->GetLastVelocity(), s.velocity);
        EXPECT_EQ(rec->velocity[0], s.velocity.x);
        // The position is kept even when no velocity is worked out. Without the 4 from the first
        // row, the second would give 7 / 0.5 = 14.
        EXPECT_EQ(node->GetLastPosition().x, s.x);
    }
}

// The sound is loaded all the same, but the update does nothing while the node is invisible: no
// start, and the last position stays at the origin.
TEST_F(SoundNodeTest, InvisibleNodeNeverStartsAndKeepsItsPosition)
{
    WriteMono("hum.wav");
    x::H<zo::SoundNode> node = MakeNode();
    node->SetSoundFilename(u"hum.wav");
    node->visible = false;
    MoveTo(*node, 9, 9, 9, 0.1f);
    EXPECT_FALSE(node->IsStarted());
    EXPECT_FALSE(Rec(node->GetSound())->playing);
    EXPECT_EQ(node->GetLastPosition(), (x::Vector3_<float>{0, 0, 0}));
}

// The name is stored even if no sound comes of it, so the property reads back as it was set.
// Updating such a node is allowed and starts nothing.
TEST_F(SoundNodeTest, NamesOutsideTheDataFoldersAndMissingFilesLoadNothing)
{
    test::LogCapture log;
    x::H<zo::SoundNode> node = MakeNode();
    // Two names lead out of the folder, one is absent from it and one is empty; the same node
    // takes them in turn.
    for (const char16_t* name : {u"..\\..\\etc\\hum.wav", u"/etc/hum.wav", u"missing.wav", u""}) {
        node->SetSoundFilename(name);
        EXPECT_EQ(node->GetSoundFilename(), name);
        EXPECT_EQ(node->GetSound(), nullptr);
    }
    MoveTo(*node, 1, 1, 1, 0.1f);
    EXPECT_FALSE(node->IsStarted());
}

// The attributes must pass through the setters: a sound is present only if SoundFilename did more
// than fill a field. The interval is written as "(low, high)".
TEST_F(SoundNodeTest, ReflectedPropertiesReachTheSetters)
{
    WriteMono("hum.wav");
    folder.Write("hum.xml", "<SoundNode SoundFilename=\"hum.wav\" MinDistance=\"3\" MaxDistance=\"40\" "
                            "Volume=\"0.25\" RepeatDelay=\"(1.5, 2.5)\"/>");
    x::H<x::ManipulatedObject> object = x::LoadObject(u"hum.xml");
    auto* node = x::DynamicCast<zo::SoundNode>(object.GetPtr());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetSoundFilename(), u"hum.wav");
    EXPECT_NE(node->GetSound(), nullptr);
    EXPECT_EQ(node->GetMinDistance(), 3.0f);
    EXPECT_EQ(node->GetMaxDistance(), 40.0f);
    EXPECT_EQ(node->GetVolume(), 0.25f);
    EXPECT_EQ(node->GetRepeatDelay(), (x::Interval_<float>{1.5f, 2.5f}));
    const x::Class* cls = node->GetClass();
    EXPECT_EQ(cls->GetName(), u"SoundNode");
    ASSERT_NE(cls->FindProperty(u"Volume"), nullptr);
    // Compared as text, so rewording the property's description breaks this check.
    EXPECT_EQ(cls->FindProperty(u"Volume")->GetDescription(), u"Громкость звука (от 0 до 1)");
}

class SilentSoundNodeTest : public SoundTest {
protected:
    // The constructor runs before SetUp, so the flag is already false when the fixture is set up.
    SilentSoundNodeTest() { startDevice = false; }
};

// The file exists, yet no sound is made for it; the values still read back from the node. The
// update then has nothing to start, and the recording device holds no buffer.
TEST_F(SilentSoundNodeTest, WithoutADeviceThePropertiesAreOnlyStored)
{
    WriteMono("hum.wav");
    x::H<zo::SoundNode> node(new zo::SoundNode);
    node->SetSoundFilename(u"hum.wav");
    node->SetVolume(0.3f);
    node->SetRepeatDelay(2, 4);
    EXPECT_EQ(node->GetSound(), nullptr);
    EXPECT_EQ(node->GetSoundFilename(), u"hum.wav");
    EXPECT_EQ(node->GetVolume(), 0.3f);
    EXPECT_EQ(node->GetRepeatDelay(), (x::Interval_<float>{2, 4}));
    zo::FrameTime = 0.1f;
    node->Update();
    EXPECT_FALSE(node->IsStarted());
    EXPECT_TRUE(recording.live.empty());
}

} // namespace
