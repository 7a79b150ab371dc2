// Sound groups and the sound loaders: numbered variants found in the packs, the index
// rules of the play and stop operations, and sharing by name.
#include "tests/engine/devices/SoundTestSupport.h"

#include "base/xException.h"
#include "engine/devices/zoSoundGroup.h"
#include "engine/frame/zoResourceControl.h"

#include <algorithm>
#include <string>
#include <vector>

using test::SoundTest;
using test::U;

namespace {

// The tests write numbered wave files into the pack folder, load them through the group and buffer
// loaders, and check which members result and which member an operation reaches. The files have to
// be there before the load, because the loader probes number after number and stops at the first
// gap. Groups and their members are kept under their names in the resource control, so a later
// load of the same name can return the same object. Random choices come from the shared generator,
// which the fixture seeds before each test.
class SoundGroupTest : public SoundTest {
protected:
    // The group of the name with the numbered files given.
    x::H<zo::SoundGroup> Group(const std::string& name, std::initializer_list<int> numbers)
    {
        // Files are written with forward slashes, while the group is loaded under the original
        // name with its backslashes.
        std::string native = name;
        std::replace(native.begin(), native.end(), '\\', '/');
        // The number goes before the first dot, as the loader expects: "a.wav" with 1 becomes
        // "a1.wav". With numbers given, a name without a dot would make substr throw.
        const size_t dot = native.find('.');
        for (int n : numbers)
            WriteMono(native.substr(0, dot) + std::to_string(n) + native.substr(dot));
        x::H<zo::SoundGroup> group;
        zo::LoadSoundGroup(group, U(name), false, true);
        return group;
    }

    // The index is not checked here, so it must be below the member count.
    bool MemberPlaying(const x::H<zo::SoundGroup>& group, size_t i) { return group->GetMembers()[i]->IsPlaying(); }
};

TEST_F(SoundGroupTest, VariantsRunUpToTheFirstMissingNumber)
{
    // Number 2 is absent, so the search ends there and the existing a3.wav is never reached.
    x::H<zo::SoundGroup> group = Group("a.wav", {0, 1, 3});
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetMembers().size(), 2u);
    EXPECT_EQ(group->GetMembers()[0]->GetName(), u"a0.wav");
    EXPECT_EQ(group->GetMembers()[1]->GetName(), u"a1.wav");
    EXPECT_EQ(group->GetName(), u"a.wav");
    EXPECT_EQ(group->GetInterface(), nullptr);   // no sound data of its own
}

TEST_F(SoundGroupTest, PlainFileIsNoVariantAndAnEmptyGroupDoesNothing)
{
    WriteMono("only.wav");
    x::H<zo::SoundGroup> group = Group("only.wav", {});
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->GetMembers().empty());
    // The group is registered although it has no members, so its name is taken by an object that
    // plays nothing.
    EXPECT_EQ(zo::ResourceControl::Instance()->Find(u"only.wav"), group.GetPtr());
    EXPECT_FALSE(group->Play(false));
    // Wrapping index 3 would need a remainder by a count of 0, so an empty group has to return
    // before doing that.
    EXPECT_FALSE(group->PlayIndex(3, false));
    EXPECT_FALSE(group->PlayFree(false));
    group->StopIndex(0);
    group->Stop();
    EXPECT_EQ(group->DuplicateRandom(), nullptr);
    EXPECT_EQ(group->Pick(), nullptr);
    EXPECT_FALSE(group->IsAnyPlaying());
}

TEST_F(SoundGroupTest, NumberGoesBeforeTheFirstDotEvenAFolders)
{
    // The decoys, such as dir.x/snd0.wav, are names that numbering at the last dot would produce;
    // a loader working that way would pick them up and fail the comparison of members.
    struct Case {
        const char* group;
        std::vector<std::string> folders, files;   // the numbered ones and a decoy numbered at the last dot
        std::vector<std::u16string> members;
    } cases[] = {
        {"dir.x\\snd.wav", {"dir0.x", "dir1.x", "dir.x"}, {"dir0.x/snd.wav", "dir1.x/snd.wav", "dir.x/snd0.wav"},
         {u"dir0.x\\snd.wav", u"dir1.x\\snd.wav"}},
        {"a.b.wav", {}, {"a0.b.wav", "a1.b.wav", "a2.b.wav", "a.b0.wav"}, {u"a0.b.wav", u"a1.b.wav", u"a2.b.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        // The folders come first, since the files below are written into them.
        for (const std::string& name : c.folders)
            folder.MakeFolder(name);
        for (const std::string& name : c.files)
            WriteMono(name);
        x::H<zo::SoundGroup> group;
        zo::LoadSoundGroup(group, U(c.group), false, true);
        ASSERT_TRUE(group);
        std::vector<std::u16string> names;
        for (const x::H<zo::SoundBuffer>& member : group->GetMembers())
            names.push_back(member->GetName());
        EXPECT_EQ(names, c.members);
        EXPECT_EQ(group->GetName(), U(c.group));
    }

    // A name without a dot has no place for the number.
    WriteMono("nodot0");
    x::H<zo::SoundGroup> none;
    // A file called nodot0 exists, so the exception is due to the name itself and not to a missing
    // file.
    EXPECT_THROW(zo::LoadSoundGroup(none, u"nodot", false, true), x::Exception);
    EXPECT_FALSE(none);
}

TEST_F(SoundGroupTest, IndicesBelowZeroTakeTheFirstAndOthersWrap)
{
    x::H<zo::SoundGroup> group = Group("b.wav", {0, 1, 2});
    ASSERT_EQ(group->GetMembers().size(), 3u);
    // Indices past the end wrap by the member count: 7 % 3 = 1 and 3 % 3 = 0. Negative ones take
    // member 0.
    struct Case {
        int32_t index;
        size_t member;
    } cases[] = {{-3, 0}, {0, 0}, {2, 2}, {7, 1}, {3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_TRUE(group->PlayIndex(c.index, 0, 1.0f, false));
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(MemberPlaying(group, i), i == c.member);
        // Follows the same index rule as PlayIndex and leaves the whole group silent for the next
        // case.
        group->StopIndex(c.index);
        EXPECT_FALSE(MemberPlaying(group, c.member));
    }
}

TEST_F(SoundGroupTest, PlayFreeLooksOnwardWithoutWrapping)
{
    x::H<zo::SoundGroup> group = Group("c.wav", {0, 1, 2});
    group->PlayIndex(1, false);
    group->PlayIndex(2, false);
    // The search starts at 1, finds 1 and 2 busy and ends at the last member; member 0 is free but
    // is not tried.
    EXPECT_FALSE(group->PlayFreeIndex(1, false));
    EXPECT_FALSE(MemberPlaying(group, 0));
    group->StopIndex(2);
    // Member 1 is still busy, so the search moves on to 2, which has just been stopped.
    EXPECT_TRUE(group->PlayFreeIndex(1, 0, 1.0f, false));
    EXPECT_TRUE(MemberPlaying(group, 2));
    // A negative start counts as 0, and member 0 is free.
    EXPECT_TRUE(group->PlayFreeIndex(-1, false));
    EXPECT_TRUE(MemberPlaying(group, 0));
    EXPECT_TRUE(group->IsAnyPlaying());
    group->Stop();
    EXPECT_FALSE(group->IsAnyPlaying());
}

TEST_F(SoundGroupTest, RandomPlayAndDuplicateDrawFromTheSharedGenerator)
{
    x::H<zo::SoundGroup> group = Group("d.wav", {0, 1, 2});
    x::Rand::Shared().Seed(3);
    // A second generator with the same seed follows the shared one step by step. Play, Duplicate
    // and Pick must each draw exactly once and take the value modulo 3; an extra draw anywhere
    // would shift every later expectation.
    x::Rand expected(3);
    EXPECT_TRUE(group->Play(false));
    EXPECT_TRUE(MemberPlaying(group, size_t(expected.Next()) % 3));
    group->Stop();
    x::H<zo::SoundBuffer> copy(group->Duplicate());
    ASSERT_TRUE(copy);
    // The copy is a new buffer, so the member drawn is recognised through the copy's source.
    EXPECT_EQ(copy->GetSource(), group->GetMembers()[size_t(expected.Next()) % 3].GetPtr());
    EXPECT_EQ(group->Pick(), group->GetMembers()[size_t(expected.Next()) % 3].GetPtr());
}

TEST_F(SoundGroupTest, OneObjectForOneNameUnlessTheLookupIsSkipped)
{
    x::H<zo::SoundGroup> first = Group("e.wav", {0, 1});
    x::H<zo::SoundGroup> second;
    zo::LoadSoundGroup(second, u"e.wav", false, true);
    EXPECT_EQ(first, second);
    x::H<zo::SoundBuffer> variant;
    // Members are registered under their own numbered names, so loading e1.wav alone returns the
    // group's second member.
    zo::LoadSoundBuffer(variant, u"e1.wav", false, true);
    EXPECT_EQ(variant.GetPtr(), first->GetMembers()[1].GetPtr());

    x::H<zo::SoundBuffer3D> node1, node2;
    // The first flag skips the lookup by name, which gives each caller a separate object of the
    // same file.
    zo::LoadSoundBuffer3D(node1, u"e0.wav", true, true);
    zo::LoadSoundBuffer3D(node2, u"e0.wav", true, true);
    ASSERT_TRUE(node1 && node2);
    EXPECT_NE(node1, node2);
}

TEST_F(SoundGroupTest, LoadersKeepTheHandleWhenNothingLoads)
{
    WriteMono("plain.wav");
    x::H<zo::SoundBuffer> kept = Loaded("kept.wav");
    x::H<zo::SoundBuffer> handle = kept;
    zo::LoadSoundBuffer(handle, u"", false, true);
    EXPECT_EQ(handle, kept);
    // With the last flag false a missing file is no error: the call returns and leaves the handle
    // alone.
    zo::LoadSoundBuffer(handle, u"absent.wav", false, false);   // not in the packs
    EXPECT_EQ(handle, kept);
    folder.Write("broken.wav", std::string("RIFF"));
    // The loader must assign the handle only after a successful load, or this exception would cost
    // the caller the old buffer.
    EXPECT_THROW(zo::LoadSoundBuffer(handle, u"broken.wav", false, true), x::Exception);
    EXPECT_EQ(handle, kept);

    // A plain buffer under the name is not the positional one asked for.
    x::H<zo::SoundBuffer> plain;
    zo::LoadSoundBuffer(plain, u"plain.wav", false, true);
    x::H<zo::SoundBuffer3D> positional;
    // The name is already taken by a buffer of another type, so the lookup must check the type and
    // load a new object instead of casting the one it finds.
    zo::LoadSoundBuffer3D(positional, u"plain.wav", false, true);
    ASSERT_TRUE(positional);
    EXPECT_NE(static_cast<zo::SoundBuffer*>(positional.GetPtr()), plain.GetPtr());
}

TEST_F(SoundGroupTest, MemberThatFailsEndsTheGroupUnlessItIsTheFirst)
{
    WriteMono("f0.wav");
    folder.Write("f1.wav", test::SilentWave(100, 2));   // stereo: no positional variant
    x::H<zo::SoundGroup3D> group;
    // The second file exists but fails to load; that ends the list like a missing number, and the
    // group keeps its one member.
    zo::LoadSoundGroup3D(group, u"f.wav", false, true);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetMembers().size(), 1u);

    folder.Write("g0.wav", test::SilentWave(100, 2));
    x::H<zo::SoundGroup3D> failed;
    try {
        zo::LoadSoundGroup3D(failed, u"g.wav", false, true);
        ADD_FAILURE() << "loaded";
    } catch (const x::Exception& e) {
        // The text names the member's file, g0.wav, and not the group's name that was asked for.
        EXPECT_EQ(e.GetText(), u"Failed to load g0.wav only mono sounds supported");
    }
    EXPECT_FALSE(failed);
}

TEST_F(SoundGroupTest, MembersSurviveADeviceResetOfTheirGroup)
{
    x::H<zo::SoundGroup> group = Group("h.wav", {0, 1});
    // Release and restore run over all registered resources. The group has no sound data of its
    // own, so its members have to stay in its list and get their interfaces back themselves.
    zo::ResourceControl::Instance()->ReleaseDeviceResources();
    zo::ResourceControl::Instance()->RestoreDeviceResources();
    ASSERT_EQ(group->GetMembers().size(), 2u);
    EXPECT_NE(group->GetMembers()[0]->GetInterface(), nullptr);
    EXPECT_TRUE(group->PlayIndex(0, false));
}

} // namespace
