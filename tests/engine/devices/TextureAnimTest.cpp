// Frame animations over textures: the playback rules, binding once a frame, and the
// ".xml" reader with its errors.
#include "tests/engine/devices/TextureFixture.h"

#include "base/xException.h"

#include <algorithm>
#include <vector>

using test::TextureFixture;

namespace {

// Plays frame animations of textures with hand-set frame times and checks which frame is current,
// which one gets bound and what an ".xml" file turns into. Time reaches an animation in two steps:
// NextFrame raises the program's frame count and sets the frame time, then asking for the current
// frame, directly or through a texture's Apply, moves the animation on. The index is therefore
// read after one of those calls, not straight after NextFrame. The reader tests write their text
// into the fixture's folder and load it from there through the pack.
class TextureAnimTest : public TextureFixture {
protected:
    // An animation of `count` frames made through the device, started at frame 0.
    x::H<zo::FAnim<zo::Texture>> Anim(int count, float delay, int loops, bool infinite)
    {
        x::H<zo::FAnim<zo::Texture>> anim(new zo::FAnim<zo::Texture>);
        for (int i = 0; i < count; ++i)
            anim->GetFrames().push_back(Made(delay));
        anim->SetLoops(loops, infinite);
        // Puts the index at 0. An animation that was never started stands at -1, as the first one
        // in the file reading test shows.
        anim->Restart();
        return anim;
    }
    // The current frame's index after each of `steps` frames of `seconds`.
    std::vector<int> Steps(zo::FAnim<zo::Texture>& anim, int steps, float seconds)
    {
        std::vector<int> seen;
        for (int i = 0; i < steps; ++i) {
            // The frame count has to rise before each GetCurrent: an animation moves once per
            // program frame, and more calls within that frame change nothing.
            NextFrame(seconds);
            // GetCurrent is what moves the animation, so the index is read after it. No current
            // frame is noted as -1.
            zo::Texture* current = anim.GetCurrent();
            seen.push_back(current ? anim.GetCurrentIndex() : -1);
        }
        return seen;
    }
    x::H<zo::Texture> LoadXml(const std::string& name, const std::string& text)
    {
        folder.Write(name, text);
        std::u16string path = test::U(name);
        // The file is written under a name with '/' but loaded with '\', the form the texture's
        // name keeps: "anims/a.xml" is loaded as "anims\a.xml".
        std::replace(path.begin(), path.end(), u'/', u'\\');
        x::H<zo::Texture> texture;
        zo::LoadTexture(texture, path, false, true);
        return texture;
    }
};

// Every frame lasts 0.1 s. Steps of 0.12 s carry over 0.02 and then 0.04, and the wrap drops the
// rest, so three frames give 1, 2, 0. A step of 0.35 s passes three frames and carries 0.05; the
// next has 0.40, enough to reach the last of six frames, where it stays.
TEST_F(TextureAnimTest, PlaybackSequences)
{
    struct Case {
        const char* what;
        int frames, loops;
        bool infinite;
        float step;
        std::vector<int> seen;
    } cases[] = {
        {"two passes, then the last frame for ever", 3, 2, false, 0.12f, {1, 2, 0, 1, 2, 2, 2, 2}},
        {"infinite loops cycle", 3, 0, true, 0.12f, {1, 2, 0, 1, 2, 0, 1, 2, 0}},
        {"no loop count plays once", 3, 0, false, 0.12f, {1, 2, 2, 2}},
        {"a long frame time skips frames", 6, 0, false, 0.35f, {3, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x::H<zo::FAnim<zo::Texture>> anim = Anim(c.frames, 0.1f, c.loops, c.infinite);
        // The length of the expected list is also the number of steps played.
        EXPECT_EQ(Steps(*anim, int(c.seen.size()), c.step), c.seen);
    }
}

TEST_F(TextureAnimTest, TheLeftoverTimeIsDroppedAtTheWrap)
{
    x::H<zo::FAnim<zo::Texture>> anim = Anim(3, 0.1f, 0, true);
    Steps(*anim, 2, 0.12f);
    EXPECT_NEAR(anim->GetElapsed(), 0.04f, 1e-5f);
    // The third step has 0.04 + 0.12 = 0.16 s. Frame 2 takes 0.1 of it, and the wrap to frame 0
    // sets the elapsed time to exactly zero.
    Steps(*anim, 1, 0.12f);
    EXPECT_EQ(anim->GetCurrentIndex(), 0);
    EXPECT_EQ(anim->GetElapsed(), 0.0f);   // 0.06 s were left over
}

// Zero delays never use up the frame time, so the wrap itself has to end the step. The looping
// animation runs through 1 and 2 back to 0 within one step; the one without loops runs to its last
// frame, 2, and stops there.
TEST_F(TextureAnimTest, NegativeDelaysCountAsZeroAndTheStepEnds)
{
    x::H<zo::FAnim<zo::Texture>> anim = Anim(3, -1.0f, 0, true);
    EXPECT_EQ(Steps(*anim, 2, 0.12f), (std::vector<int>{0, 0}));
    x::H<zo::FAnim<zo::Texture>> once = Anim(3, -1.0f, 0, false);
    EXPECT_EQ(Steps(*once, 1, 0.12f), (std::vector<int>{2}));
}

TEST_F(TextureAnimTest, AnAnimationAdvancesOnceAFrameHoweverOftenItIsBound)
{
    x::H<zo::Texture> texture = Made();
    x::H<zo::FAnim<zo::Texture>> anim = Anim(3, 0.1f, 0, true);
    texture->GetAnimControl().GetAnims().emplace_back(anim.GetPtr());
    texture->GetAnimControl().SetActive(0);
    NextFrame(0.12f);
    // Four binds within one program frame: the 0.12 s may count once, giving index 1 and not a
    // move per bind.
    for (int i = 0; i < 4; ++i)
        texture->Apply(0);
    EXPECT_EQ(anim->GetCurrentIndex(), 1);
    // The frame's Direct3D object is bound in place of the texture's own. RecordedName binds on
    // stage 15, so it does not disturb the stage 0 calls that LastSetTexture looks at.
    EXPECT_EQ(LastSetTexture(), "SetTexture(0," + RecordedName(anim->GetFrames()[1].GetPtr()) + ")");
    NextFrame(0.12f);
    texture->Apply(0);
    EXPECT_EQ(anim->GetCurrentIndex(), 2);
}

TEST_F(TextureAnimTest, WithoutAFrameTheTextureBindsItself)
{
    x::H<zo::Texture> texture = Made();
    texture->GetAnimControl().GetAnims().emplace_back(new zo::FAnim<zo::Texture>);
    texture->GetAnimControl().SetActive(0);
    EXPECT_EQ(texture->GetAnimControl().GetAnims()[0]->GetCurrent(), nullptr);
    texture->Apply(0);
    EXPECT_EQ(LastSetTexture(), "SetTexture(0," + RecordedName(texture.GetPtr()) + ")");
    // An active index beyond the list is forgotten.
    texture->GetAnimControl().SetActive(7);
    texture->Apply(1);
    EXPECT_EQ(texture->GetAnimControl().GetActive(), -1);
}

TEST_F(TextureAnimTest, CloneSharesFramesAndKeepsThePlace)
{
    x::H<zo::FAnim<zo::Texture>> anim = Anim(3, 0.1f, 2, false);
    // One step moves the original to index 1, so a clone that started over would show.
    Steps(*anim, 1, 0.12f);
    x::H<zo::FBaseAnim<zo::Texture>> copy = anim->Clone();
    // A plain pointer into the object that copy keeps alive.
    auto* clone = dynamic_cast<zo::FAnim<zo::Texture>*>(copy.GetPtr());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetCurrentIndex(), 1);
    EXPECT_EQ(clone->GetLoopCount(), 2);
    // Equal handles mean the same texture object, not a second texture with the same content.
    EXPECT_EQ(clone->GetFrames()[2], anim->GetFrames()[2]);
}

// Frames that are animations themselves need no image files.
TEST_F(TextureAnimTest, FileReadsAnimationsFramesDelaysAndAutoplay)
{
    folder.MakeFolder("anims");
    // A control without animations is enough for a frame. A "src" is looked up from the folder of
    // the file that names it: 'other.xml' inside anims\a.xml becomes anims\other.xml.
    folder.Write("anims/empty.xml", "<control/>");
    folder.Write("anims/other.xml", "<control/>");
    x::H<zo::Texture> texture = LoadXml("anims/a.xml",
                                        "<control autoplay='1'>"
                                        "  <anim nLoops='2'><texture src='empty.xml' delay='0.25'/></anim>"
                                        "  <anim infiniteLoops='true'>"
                                        "    <texture delay='0.5' src='other.xml'/>"
                                        "    <texture src='empty.xml' delay='0.75'/>"
                                        "  </anim>"
                                        "</control>");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetKind(), zo::Texture::kAnimated);
    EXPECT_EQ(texture->GetName(), u"anims\\a.xml");
    EXPECT_EQ(texture->GetInterface(), nullptr);
    const auto& anims = texture->GetAnimControl().GetAnims();
    ASSERT_EQ(anims.size(), 2u);
    auto* first = dynamic_cast<zo::FAnim<zo::Texture>*>(anims[0].GetPtr());
    auto* second = dynamic_cast<zo::FAnim<zo::Texture>*>(anims[1].GetPtr());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetLoopCount(), 2);
    EXPECT_FALSE(first->IsInfinite());
    EXPECT_TRUE(second->IsInfinite());
    // Autoplay counts from zero, so 1 picks the second animation and starts it at frame 0, while
    // the first stays unstarted at -1.
    EXPECT_EQ(texture->GetAnimControl().GetActive(), 1);
    EXPECT_EQ(second->GetCurrentIndex(), 0);
    EXPECT_EQ(first->GetCurrentIndex(), -1);
    // One frame file is one texture; it carries the last delay set on it. A delay
    // written before "src" went to the empty texture that "src" replaced.
    EXPECT_EQ(first->GetFrames()[0], second->GetFrames()[1]);
    // The first animation set 0.25 on the shared empty.xml, then the second set 0.75.
    EXPECT_EQ(second->GetFrames()[1]->GetFrameDelay(), 0.75f);
    EXPECT_EQ(second->GetFrames()[0]->GetFrameDelay(), 0.0f);
    EXPECT_EQ(second->GetFrames()[0]->GetName(), u"anims\\other.xml");
}

TEST_F(TextureAnimTest, AutoplayBeyondTheListStartsNothing)
{
    folder.Write("e.xml", "<control/>");
    x::H<zo::Texture> texture = LoadXml("five.xml", "<control autoplay='5'><anim/><anim/></control>");
    EXPECT_EQ(texture->GetAnimControl().GetActive(), -1);
    texture->Apply(0);
    EXPECT_EQ(LastSetTexture(), "SetTexture(0,null)");   // nothing of its own
}

TEST_F(TextureAnimTest, ReaderErrorsPassUnwrapped)
{
    folder.Write("ok.xml", "<control/>");
    struct Case {
        const char* text;
        const char* error;
        // How many animations the texture holds after the error. An animation joins the list
        // before its frames are read, so a bad frame still leaves 1; an error in the control tag
        // itself leaves 0.
        size_t animsLeft;
    } cases[] = {
        {"<control speed='1'/>", "'speed' : unknown attribute", 0},
        {"<anims/>", "'control' tag expected", 0},
        {"<control><anim/><frame/></control>", "'anim' tag expected", 1},
        {"<control><anim><texture src='ok.xml' loop='1'/></anim></control>", "'loop' : unknown attribute", 1},
        {"<control><anim nLoops='1'><image/></anim></control>", "'texture' tag expected", 1},
        {"<control><anim><texture src='missing.xml'/></anim></control>", "Failed to open file", 1},
        {"<control><anim><texture src='..\\secret.xml'/></anim></control>", "outside the data folders", 1},
        {"<control><anim><texture src='/etc/passwd'/></anim></control>", "outside the data folders", 1},
        {"<control><anim><texture src='self.xml'/></anim></control>", "names itself", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case's text becomes self.xml, which is how the last case comes to name itself.
        folder.Write("self.xml", c.text);
        // The test holds the texture itself, so its animation list can still be counted after Load
        // has thrown.
        x::H<zo::Texture> texture(new zo::Texture);
        try {
            texture->Load(u"self.xml");
            ADD_FAILURE() << "no error";
        } catch (const x::Exception& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.error), std::string::npos) << text;
            EXPECT_EQ(text.find("Error loading"), std::string::npos) << text;
        }
        EXPECT_EQ(texture->GetAnimControl().GetAnims().size(), c.animsLeft);
        EXPECT_EQ(zo::ResourceControl::Instance()->Find(u"self.xml"), nullptr);   // not registered
    }
}

} // namespace
