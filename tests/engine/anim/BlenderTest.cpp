/*
 * Tests the blender as a whole: its name map and channel list, cloning, class registration, and
 * loading from XML descriptions in the data folder. The in-memory tests build a tree with Channel
 * and SetOf; the BlenderFile ones load fixtures and look up channels in them. Time passes through
 * the global zo::FrameTime, which a test sets before Update and puts back to 0 at its end, since
 * the value outlives the test.
 */
#include "BlendTestSupport.h"
#include "DataFolderTest.h"

#include "base/xObjectXml.h"
#include "base/xRand.h"
#include "engine/frame/zoFrameTime.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/LogCapture.h"
#include "tests/support/XmlLint.h"

#include <string>
#include <vector>

namespace {

using blendtest::Channel;
using blendtest::SetOf;

// Takes the names in the map's own order, so comparing the result with a list checks the order as
// well as the content.
std::vector<std::string> Names(const zo::AnimBlender& blender)
{
    std::vector<std::string> names;
    for (const auto& [name, channel] : blender.GetChannelMap())
        names.push_back(pf::Utf16ToUtf8(name));
    return names;
}

// The pointers are borrowed from the blender's handles and hold only while the channels live.
std::vector<zo::AnimBlenderChannel*> Listed(const zo::AnimBlender& blender)
{
    std::vector<zo::AnimBlenderChannel*> list;
    for (const x::H<zo::AnimBlenderChannel>& channel : blender.GetChannelList())
        list.push_back(channel.GetPtr());
    return list;
}

// Upper-case letters sort before lower-case ones and U+00C9 comes after both, so "idle" stands
// behind "Zed" and the accented name is last.
TEST(Blender, MapIsOrderedByCodeUnitsAndTheLastOfANameWins)
{
    auto first = Channel(u"Idle", 0), inner = Channel(u"Idle", 1), lower = Channel(u"idle", 2);
    auto accent = Channel(u"\u00c9lan", 3), upper = Channel(u"Zed", 4);
    auto body = SetOf(u"Body", {first, SetOf(u"Inner", {inner})});
    auto root = SetOf(u"Root", {body, lower, accent, upper});
    auto blender = blendtest::BlenderOver(x::H<zo::AnimBlenderChannel>(root.GetPtr()));

    EXPECT_EQ(Names(*blender), (std::vector<std::string>{"Body", "Idle", "Inner", "Root", "Zed", "idle", "\u00c9lan"}));
    EXPECT_EQ(blender->FindChannel(u"Idle"), inner.GetPtr());
    EXPECT_EQ(blender->FindChannel(u"idle"), lower.GetPtr());
    EXPECT_EQ(blender->FindChannel(u"Walk"), nullptr);
    // The list keeps both Idle channels where the map keeps one, hence 8 channels for 7 names. It
    // runs in pre-order: Root 0, Body 1, the first Idle 2, Inner 3, the second Idle 4.
    ASSERT_EQ(blender->GetChannelList().size(), 8u);
    EXPECT_EQ(Listed(*blender)[0], root.GetPtr());
    EXPECT_EQ(Listed(*blender)[1], body.GetPtr());
    EXPECT_EQ(Listed(*blender)[2], first.GetPtr());
    EXPECT_EQ(Listed(*blender)[4], inner.GetPtr());

    // Channels added later are not found until the map is rebuilt.
    auto late = Channel(u"Late", 5);
    root->AddChannel(late);
    EXPECT_EQ(blender->FindChannel(u"Late"), nullptr);
    blender->RebuildChannelMap();
    EXPECT_EQ(blender->FindChannel(u"Late"), late.GetPtr());

    // A blender without a root must get through a rebuild and an update.
    zo::AnimBlender empty;
    empty.RebuildChannelMap();
    empty.Update();
    EXPECT_TRUE(empty.GetChannelMap().empty());
}

TEST(Blender, CopyClonesTheTreeAndSharesTheBoneSets)
{
    auto walk = Channel(u"Walk", 0);
    walk->SetPhase(0.25f);
    // The null child is there to check that cloning keeps the empty place instead of closing it.
    auto blender = blendtest::BlenderOver(x::H<zo::AnimBlenderChannel>(SetOf(u"All", {walk, nullptr}).GetPtr()));
    x::H<zo::BonesSet> upper(new zo::BonesSet);
    blender->GetSets().push_back(upper);

    x::H<zo::AnimBlender> copy(static_cast<zo::AnimBlender*>(blender->Clone()));
    zo::AnimBlenderChannel* copied = copy->FindChannel(u"Walk");
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, walk.GetPtr());
    EXPECT_EQ(copied->GetPhase(), 0.25f);
    EXPECT_NE(copy->GetRoot(), blender->GetRoot());
    auto* root = x::DynamicCast<zo::AnimBlenderChannelSet>(copy->GetRoot());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildren().size(), 2u);
    EXPECT_FALSE(root->GetChildren()[1]);
    ASSERT_EQ(copy->GetSets().size(), 1u);
    // Both blenders point at the same bone set object, so a change to it shows in both.
    EXPECT_EQ(copy->GetSets()[0].GetPtr(), upper.GetPtr());

    // The copy runs on its own.
    zo::FrameTime = 0.5f;
    // Different lengths tell the two apart. Half a second over a length of 2 adds 0.25 to the
    // copy's 0.25, giving 0.5, while the original is not updated and stays at 0.25.
    walk->SetLength(1);
    copied->SetLength(2);
    copy->Update();
    EXPECT_EQ(copied->GetPhase(), 0.5f);
    EXPECT_EQ(walk->GetPhase(), 0.25f);
    zo::FrameTime = 0;
}

// Property names are compared in order, child names only looked up, so a reordered child passes
// where a reordered property fails.
TEST(BlenderClasses, NamesBasesPropertiesAndDefaults)
{
    struct Case {
        x::StdClass* cls;
        const char* name;
        x::StdClass* base;
        std::vector<std::string> properties, children;
    } cases[] = {
        {zo::AnimBlender::GetStaticClass(), "AnimBlender", nullptr, {}, {"Root", "Sets"}},
        {zo::AnimBlenderChannel::GetStaticClass(), "AnimBlenderChannel", nullptr,
         {"name", "filename", "weight", "targetspeed", "length", "playing", "phase", "autoadvance", "cycle", "sets",
          "rndinitphase"},
         {}},
        {zo::AnimBlenderChannelSet::GetStaticClass(), "AnimBlenderChannelSet", zo::AnimBlenderChannel::GetStaticClass(),
         {}, {"Channels"}},
        {zo::AnimBlenderPriorityChannelSet::GetStaticClass(), "AnimBlenderPriorityChannelSet",
         zo::AnimBlenderChannelSet::GetStaticClass(), {}, {}},
        {zo::BonesSet::GetStaticClass(), "BonesSet", nullptr, {"name"}, {"bones"}},
        {zo::Bone::GetStaticClass(), "Bone", nullptr, {"name", "IncludeChildren"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pf::Utf16ToUtf8(c.cls->GetName()), c.name);
        ASSERT_EQ(c.cls->GetBaseCount(), c.base ? 1 : 0);
        if (c.base) {
            EXPECT_EQ(c.cls->GetBase(0), c.base);
        }
        // A derived class lists its base's members first.
        const int32_t own = c.cls->GetPropertyCount() - (c.base ? c.base->GetPropertyCount() : 0);
        // AnimBlenderChannelSet has the 11 properties of its base and none of its own, so own is 0
        // and the loop does not run. The assertion stops a wrong count before the loop indexes by
        // it.
        ASSERT_EQ(own, static_cast<int32_t>(c.properties.size()));
        for (size_t i = 0; i < c.properties.size(); ++i) {
            const int32_t at = c.cls->GetPropertyCount() - own + static_cast<int32_t>(i);
            EXPECT_EQ(pf::Utf16ToUtf8(c.cls->GetProperty(at)->GetName()), c.properties[i]);
        }
        for (const std::string& child : c.children)
            EXPECT_NE(c.cls->FindChildProperty(pf::Utf8ToUtf16(child)), nullptr) << child;
        EXPECT_TRUE(x::H<x::ManipulatedObject>(x::ClassRegistry::Instance().CreateObject(c.cls->GetName())));
    }
    x::ClassProperty* random = zo::AnimBlenderChannel::GetStaticClass()->FindProperty(u"rndinitphase");
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(pf::Utf16ToUtf8(random->GetDescription()), "1 - set initial phase to random value");

    zo::AnimBlenderChannel channel;
    EXPECT_EQ(channel.GetWeight(), 1);
    EXPECT_EQ(channel.GetTargetWeight(), 0);
    EXPECT_EQ(channel.GetTargetSpeed(), 0);
    EXPECT_EQ(channel.GetLength(), 0);
    EXPECT_EQ(channel.GetPhase(), 0);
    EXPECT_EQ(channel.GetIndex(), 0);
    EXPECT_TRUE(channel.IsPlaying());
    EXPECT_TRUE(channel.GetAutoAdvance());
    EXPECT_TRUE(channel.GetCycle());
    EXPECT_FALSE(channel.GetRndInitPhase());
}

class BlenderFile : public animtest::DataFolderTest {};

TEST_F(BlenderFile, FixturesAreWellFormed)
{
    // The faulty fixtures must still be well-formed, so that the errors expected below come from
    // reading the blender and not from the XML itself. missing.xml is left out because it must not
    // exist.
    for (const char* name : {"character.xml", "faulty.xml", "bad_value.xml", "shared_child.xml", "not_a_blender.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(test::RunXmlLint("--noout", DataPath(std::string("blenders/") + name)), 0);
    }
}

TEST_F(BlenderFile, DescriptionLoadsWithItsMap)
{
    // The shared generator and a private one start from the same seed, so the random phase drawn
    // during loading can be worked out below. Seeding must come before the load.
    x::Rand::Shared().Seed(3);
    x::Rand expected(3);
    x::H<zo::AnimBlender> blender = zo::LoadAnimBlender(u"blenders\\character.xml");
    ASSERT_TRUE(blender);
    EXPECT_EQ(Names(*blender), (std::vector<std::string>{"Body", "Idle", "Layers", "RandMotion4", "Run", "Walk", "Wave"}));
    EXPECT_EQ(blender->GetChannelList().size(), 8u);
    EXPECT_TRUE(x::DynamicCast<zo::AnimBlenderPriorityChannelSet>(blender->GetRoot()));
    // The last "Idle" in pre-order is the root's last child.
    zo::AnimBlenderChannel* idle = blender->FindChannel(u"Idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(pf::Utf16ToUtf8(idle->GetFilename()), "anims\\idle2.sff");
    EXPECT_EQ(idle->GetPhase(), 0.5f);

    // Read as written: a weight of 2 stays 2 until something sets it.
    zo::AnimBlenderChannel* wave = blender->FindChannel(u"Wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->GetWeight(), 2);
    EXPECT_EQ(pf::Utf16ToUtf8(wave->GetSets()), "Upper");
    EXPECT_TRUE(blender->IsBoneInSet(u"Upper", u"Root\\Spine\\Neck"));
    EXPECT_TRUE(blender->IsBoneInSet(u"Upper", u"Root\\Spine\\Head"));
    EXPECT_FALSE(blender->IsBoneInSet(u"Upper", u"Root\\Hip"));
    zo::FrameTime = 0.1f;
    blender->Update();
    EXPECT_EQ(wave->GetWeight(), 2);
    // Setting a weight limits it to 1, even when it is given its own value back.
    wave->SetWeight(wave->GetWeight());
    EXPECT_EQ(wave->GetWeight(), 1);

    zo::AnimBlenderChannel* random = blender->FindChannel(u"RandMotion4");
    ASSERT_NE(random, nullptr);
    // The first number after the seed, scaled by kMax. The channel does not play, so the update
    // above left its phase as loaded.
    EXPECT_EQ(random->GetPhase(), static_cast<float>(expected.Next()) / x::Rand::kMax);
    EXPECT_FALSE(random->IsPlaying());

    // The body set drives Walk and Run (lengths 1 and 3) and already advanced once.
    zo::AnimBlenderChannel* body = blender->FindChannel(u"Body");
    ASSERT_NE(body, nullptr);
    // Two lengths adding up to 4 have a mean of 2, so 0.1 s moves the phase by 0.1 / 2 = 0.05.
    EXPECT_FLOAT_EQ(body->GetPhase(), 0.1f * 2 / 4);
    EXPECT_EQ(blender->FindChannel(u"Walk")->GetPhase(), body->GetPhase());
    zo::FrameTime = 0;
}

TEST_F(BlenderFile, TargetSpeedFadesAChannelOutInOneSecond)
{
    x::H<zo::AnimBlender> blender = zo::LoadAnimBlender(u"blenders\\character.xml");
    ASSERT_TRUE(blender);
    auto* body = x::DynamicCast<zo::AnimBlenderChannelSet>(blender->FindChannel(u"Body"));
    ASSERT_NE(body, nullptr);
    // Taken by its place in the set, as FindChannel(u"Idle") would give the root's last child,
    // which has the same name.
    zo::AnimBlenderChannel* idle = body->GetChildren()[2].GetPtr();
    ASSERT_EQ(pf::Utf16ToUtf8(idle->GetName()), "Idle");
    EXPECT_EQ(idle->GetWeight(), 1);
    // Ten steps of 0.1 s make the one second; after five the weight is half gone.
    for (int frame = 1; frame <= 10; ++frame) {
        zo::FrameTime = 0.1f;
        blender->Update();
        if (frame == 5) {
            EXPECT_NEAR(idle->GetWeight(), 0.5f, 1e-5f);
        }
    }
    EXPECT_NEAR(idle->GetWeight(), 0, 1e-5f);
    // 0.1f is not exact, so ten steps may leave a tiny remainder. An eleventh must end on exactly
    // 0 and not go below it.
    zo::FrameTime = 0.1f;
    blender->Update();
    EXPECT_EQ(idle->GetWeight(), 0);
    zo::FrameTime = 0;
}

TEST_F(BlenderFile, FaultsAreReportedAndSkipped)
{
    struct Case {
        const char16_t* name;
        bool loads;
        // Names left in the map after the faulty parts were dropped; looked at only when the
        // blender loads.
        std::vector<std::string> channels;
        std::vector<std::string> logged;
    } cases[] = {
        {u"blenders\\faulty.xml", true, {"All", "Empty", "Kept"},
         {"'Nothing' : unknown class name", "'AnimBlenderChannel' : expected, but 'BonesSet' found",
          "'colour' : is not a member of 'AnimBlenderChannel'", "'BonesSet' : expected, but 'AnimBlenderChannel' found",
          "'Unknown' : is not a member of 'AnimBlender'"}},
        {u"blenders\\shared_child.xml", true, {"Again", "All", "Once"},
         {"channel 'Once' appears twice in the tree", "channel 'Again' appears twice in the tree"}},
        {u"blenders\\bad_value.xml", false, {}, {"^1AnimBlender: 'blenders\\bad_value.xml'"}},
        {u"blenders\\not_a_blender.xml", false, {}, {"holds no blender"}},
        {u"blenders\\missing.xml", false, {}, {"Failed to open file"}},
        {u"..\\blenders\\character.xml", false, {}, {"Refused file name outside the data folders"}},
        {u"/etc/passwd", false, {}, {"Refused file name outside the data folders"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.name));
        // A new capture for each case keeps the messages of one from satisfying the next.
        test::LogCapture log;
        x::H<zo::AnimBlender> blender = zo::LoadAnimBlender(c.name);
        EXPECT_EQ(static_cast<bool>(blender), c.loads);
        if (blender) {
            EXPECT_EQ(Names(*blender), c.channels);
        }
        for (const std::string& text : c.logged)
            EXPECT_NE(log.Text().find(text), std::string::npos) << text << "\n" << log.Text();
    }
}

// Counts the list, as the map would merge a channel listed twice under one name and hide the
// repeat.
TEST_F(BlenderFile, ListedOnceAfterASharedChildIsDropped)
{
    test::LogCapture log;
    x::H<zo::AnimBlender> blender = zo::LoadAnimBlender(u"blenders\\shared_child.xml");
    ASSERT_TRUE(blender);
    ASSERT_EQ(blender->GetChannelList().size(), 3u);
    // One update advances the shared channel once.
    zo::FrameTime = 0.25f;
    blender->Update();
    // 0.25 s gives 0.25 if the channel advances once; a second advance in the same update would
    // carry it further.
    EXPECT_EQ(blender->FindChannel(u"Once")->GetPhase(), 0.25f);
    zo::FrameTime = 0;
}

} // namespace
