// The colour dialog under scripted input, built where the property view puts it: the
// fields on opening, drags of the bars, the number fields' spinners and typed numbers,
// Reset and Cancel, the hex and alpha texts, the clipboard, and the bars that keep their
// gradients while the button is held.
#include "UiFixture.h"

#include "engine/frame/zoFrameTime.h"
#include "platform/os/pfClipboard.h"
#include "ui/uiColorDialog.h"

namespace {

using namespace ui;
using namespace ui_ColorDialog;

// Drives a live colour dialog with mouse and key input and checks what its bars, fields, texts and
// comparison patches then hold. The fixture puts the dialog under a 640 by 480 root; its helpers
// feed input in and call Step, so a result is read only after the Step that handled it. Click
// positions are screen coordinates that follow from the dialog's place at (130, 125), so moving it
// in SetUp breaks them. Components run from 0 to 1 and are shown as 0 to 255, hence a unit of
// 1/255.
constexpr float kUnit = 1.0f / 255;

class ColorDialogs : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        pf::SetClipboard(pf::MakeMemoryClipboard());
        savedFrameTime_ = zo::FrameTime;
        // The frame time is a global, so it is saved above and pinned here; anything timed by it
        // advances equally per Step on every machine.
        zo::FrameTime = 1.0f / 60;
        root = Make("root", 1, 0, 0, 640, 480);
        dlg = new Dlg({130, 125}, {380, 230});
        root->AddChild(dlg.GetPtr());
    }
    void TearDown() override
    {
        // The tree lets go of the dialog before the handle does, and focus and capture are cleared
        // before the base fixture is torn down.
        root->RemoveAllChildren();
        dlg = nullptr;
        Window::ResetFocusAndCapture();
        zo::FrameTime = savedFrameTime_;
        pf::SetClipboard(nullptr);
        UiFixture::TearDown();
    }
    void Open(float r, float g, float b, float a)
    {
        // The colour set here is also the one that Reset and Cancel return to.
        dlg->SetColor({r, g, b, a});
        Step();
    }
    // The order is red, green, blue, hue, saturation, value, which tests index into. The qualified
    // name picks the member Edit of the SpinnerEdit base, not the type Edit of the loop variable.
    std::vector<std::u16string> Fields() const
    {
        std::vector<std::u16string> texts;
        for (Edit* f : {dlg->redField.GetPtr(), dlg->greenField.GetPtr(), dlg->blueField.GetPtr(), dlg->hueField.GetPtr(),
                        dlg->satField.GetPtr(), dlg->valField.GetPtr()})
            texts.push_back(f->SpinnerEdit::Edit->GetText());
        return texts;
    }
    // Press, optionally move, and release the left button; the events of the release.
    std::vector<test::Seen> ClickAt(float x, float y)
    {
        // Move, press and release get a Step apiece, so the dialog sees them in separate frames.
        // Events from the first two Steps are dropped.
        MoveMouse(x, y);
        Step();
        Hub().MouseButton(0, true);
        Step();
        Hub().MouseButton(0, false);
        return Step();
    }
    // Empties the field first so the keys replace its text. The field must really be a GfxEdit, as
    // the cast is unchecked, and a failed focus assertion ends only this helper, not the calling
    // test.
    void Type(ui::Window* field, std::initializer_list<int32_t> keys, bool enter)
    {
        ASSERT_TRUE(field->SetFocus());
        static_cast<GfxEdit*>(field)->SetString(u"");
        Step();
        for (int32_t key : keys) {
            Tap(key);
            Step();
        }
        if (enter) {
            Tap(pf::kKeyEnter);
            Step();
        }
    }
    void ExpectColour(float r, float g, float b, float a)
    {
        const x::Vector4_<float> c = dlg->GetColor();
        EXPECT_NEAR(c.x, r, 1e-5f);
        EXPECT_NEAR(c.y, g, 1e-5f);
        EXPECT_NEAR(c.z, b, 1e-5f);
        EXPECT_NEAR(c.w, a, 1e-5f);
    }

    // The patch must be opaque whatever the alpha of the colour it shows.
    static void ExpectPatch(GfxRect* patch, float r, float g, float b)
    {
        const x::Color4_<float> c = patch->color.GetValue();
        EXPECT_NEAR(c.r, r, 1e-6f);
        EXPECT_NEAR(c.g, g, 1e-6f);
        EXPECT_NEAR(c.b, b, 1e-6f);
        EXPECT_EQ(c.a, 1);
    }

    x::H<Dlg> dlg;
    float savedFrameTime_ = 0;
};

// An alpha of 0.5 is 127.5 of 255 and is cut to 127, or 7F in hex, yet the colour itself keeps
// 0.5: showing it does not round it.
TEST_F(ColorDialogs, OpeningShowsTheColourInEveryField)
{
    Open(1, 0, 0, 0.5f);
    EXPECT_EQ(Fields(), (std::vector<std::u16string>{u"255", u"0", u"0", u"0", u"255", u"255"}));
    EXPECT_EQ(dlg->alphaField->GetText(), u"127");
    EXPECT_EQ(dlg->hexField->GetText(), u"FF00007F");
    EXPECT_FLOAT_EQ(dlg->redBar->GetValue(), 1);
    EXPECT_FLOAT_EQ(dlg->blacknessBar->GetValue(), 0);
    EXPECT_FLOAT_EQ(dlg->mainSquare->valueY, 0);
    ExpectPatch(dlg->comparer->right.GetPtr(), 1, 0, 0);
    ExpectPatch(dlg->comparer->left.GetPtr(), 1, 0, 0);
    ExpectColour(1, 0, 0, 0.5f);
}

TEST_F(ColorDialogs, DraggingABarPastItsEndGivesTheFullComponent)
{
    Open(0, 0, 0, 1);
    MoveMouse(360, 180);
    Hub().MouseButton(0, true);
    Step();
    // Beyond the dialog's right edge at 510 and its bottom at 355; the bar still follows because
    // the drag began on it, and its value stops at 1.
    MoveMouse(620, 400);
    Step();
    EXPECT_TRUE(dlg->redBar->dragging);
    Hub().MouseButton(0, false);
    Step();
    EXPECT_FALSE(dlg->redBar->dragging);
    ExpectColour(1, 0, 0, 1);
    EXPECT_EQ(Fields()[0], u"255");
    EXPECT_EQ(dlg->hexField->GetText(), u"FF0000FF");
}

TEST_F(ColorDialogs, TheHueBarAndTheSquareMoveThroughThePureColour)
{
    Open(1, 0, 0, 1);
    MoveMouse(180 + 100.0f / 3, 165);   // a third along the hue bar
    Hub().MouseButton(0, true);
    Step();
    Hub().MouseButton(0, false);
    Step();
    ExpectColour(0, 1, 0, 1);
    // Across the square is the hue, 2/3 for blue, and down is darkness: 50 of 100 leaves a value
    // of 0.5.
    MoveMouse(180 + 100.0f * 2 / 3, 175 + 50);   // blue, half dark
    Hub().MouseButton(0, true);
    Step();
    Hub().MouseButton(0, false);
    Step();
    ExpectColour(0, 0, 0.5f, 1);
    EXPECT_EQ(dlg->hexField->GetText(), u"00007FFF");
}

TEST_F(ColorDialogs, SpinningAComponentPastItsEndsComesBack)
{
    Open(1, 0, 0, 1);
    // The spinners sit right of the fields at x 477; a row's top half is its first 5.
    ClickAt(480, 176);
    EXPECT_EQ(Fields()[0], u"255");
    ClickAt(480, 198);
    EXPECT_EQ(Fields()[1], u"0");
    ExpectColour(1, 0, 0, 1);
    // The top half of the blue row raises blue from 0 to 1 of 255.
    ClickAt(480, 207);
    {
        SCOPED_TRACE("a step inside the range reaches the colour");
        ExpectColour(1, 0, 1 * kUnit, 1);
    }
}

TEST_F(ColorDialogs, ANumberConfirmedWithEnterReachesTheColour)
{
    Open(0, 0, 0, 1);
    Type(dlg->greenField->SpinnerEdit::Edit.GetPtr(), {pf::kKey1, pf::kKey2, pf::kKey8}, true);
    ExpectColour(0, 128 * kUnit, 0, 1);
    Type(dlg->blueField->SpinnerEdit::Edit.GetPtr(), {pf::kKey1, pf::kKey2}, false);
    // Extra frames show that the refresh of the fields neither applies the unconfirmed 12 nor
    // writes over it.
    Steps(3);
    {
        SCOPED_TRACE("nothing until Enter");
        ExpectColour(0, 128 * kUnit, 0, 1);
    }
    EXPECT_EQ(dlg->blueField->SpinnerEdit::Edit->GetText(), u"12") << "the typed text stays";
}

TEST_F(ColorDialogs, ResetAndCancelGoBackToTheOpeningColour)
{
    struct Case {
        const char* name;
        float x;
        bool clickLeft;
    };
    const Case cases[] = {{"reset", 430, false}, {"cancel", 330, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(0.2f, 0.4f, 0.6f, 0.3f);
        Type(dlg->alphaField.GetPtr(), {pf::kKey2, pf::kKey0, pf::kKey0}, true);
        ClickAt(360, 180);
        // Both the red and the alpha must have changed before the button is clicked, or going back
        // would prove nothing. The click at x 360 is a tenth along the red bar.
        EXPECT_NEAR(dlg->GetColor().x, 0.1f, 1e-5f);
        EXPECT_NEAR(dlg->GetColor().w, 200 * kUnit, 1e-6f);
        // Reset's click is used up by the dialog and gives no event, while Cancel's both restores
        // the colour and remains for the owner.
        const std::vector<test::Seen> events = Only(ClickAt(c.x, 315), kEventClick);
        EXPECT_EQ(events.size(), c.clickLeft ? 1u : 0u) << "Cancel stays in the list for the owner";
        ExpectColour(0.2f, 0.4f, 0.6f, 0.3f);
        ExpectPatch(dlg->comparer->left.GetPtr(), 0.2f, 0.4f, 0.6f);
    }
    EXPECT_EQ(Only(ClickAt(230, 315), kEventClick).size(), 1u) << "and so does Ok";
}

TEST_F(ColorDialogs, TheHexTextConfirmedSetsColourAndAlpha)
{
    Open(1, 1, 1, 1);
    dlg->hexField->SetFocus();
    dlg->hexField->SetString(u"00FF0080");
    Tap(pf::kKeyEnter);
    Step();
    ExpectColour(0, 1, 0, 128 * kUnit);
    EXPECT_EQ(dlg->alphaField->GetText(), u"128");

    // Seven digits do not parse, so Enter leaves the colour alone and the text is rebuilt from it.
    // The focus is not set again, so this Enter relies on the field having kept it.
    dlg->hexField->SetString(u"00FF008");
    Tap(pf::kKeyEnter);
    Step();
    ExpectColour(0, 1, 0, 128 * kUnit);
    EXPECT_EQ(dlg->hexField->GetText(), u"00FF0080") << "rewritten from the colour";
}

TEST_F(ColorDialogs, TheAlphaTextIsClampedAndANonNumberKeepsTheAlpha)
{
    struct Case {
        std::initializer_list<int32_t> keys;
        float alpha;
        const char16_t* shown;
    };
    // The order matters: the last case types letters and expects the 51 left by the case before
    // it. 300 is clamped to 255 and -5 to 0.
    const Case cases[] = {
        {{pf::kKey3, pf::kKey0, pf::kKey0}, 1, u"255"},
        {{pf::kKeyMinus, pf::kKey5}, 0, u"0"},
        {{pf::kKey5, pf::kKey1}, 51 * kUnit, u"51"},
        {{pf::kKeyA, pf::kKeyA}, 51 * kUnit, u"51"},
    };
    Open(0, 0, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha);
        Type(dlg->alphaField.GetPtr(), c.keys, true);
        EXPECT_NEAR(dlg->alpha, c.alpha, 1e-6f);
        EXPECT_EQ(dlg->alphaField->GetText(), c.shown);
    }
}

TEST_F(ColorDialogs, TheHexFieldCopiesAndPastesThroughTheClipboard)
{
    Open(1, 0.5f, 0, 1);
    ASSERT_TRUE(dlg->hexField->SetFocus());
    Step();
    Press(pf::kKeyLeftCtrl);
    Tap(pf::kKeyC);
    Step();
    Release(pf::kKeyLeftCtrl);
    Step();
    EXPECT_EQ(pf::GetClipboard().GetText(), u"FF7F00FF");

    struct Case {
        std::u16string clip;
        int32_t held;
        int32_t key;
        std::u16string shown;
    };
    // A paste replaces the whole text, so no case shows remains of the one before. The clip of
    // 1025 characters leaves the field empty, not cut short or unchanged.
    const Case cases[] = {
        {u"00FF0080", pf::kKeyLeftShift, pf::kKeyInsert, u"00FF0080"},
        {u"12345678", pf::kKeyLeftCtrl, pf::kKeyV, u"12345678"},
        {std::u16string(1025, u'A'), pf::kKeyLeftShift, pf::kKeyInsert, u""},
    };
    for (const Case& c : cases) {
        pf::GetClipboard().SetText(c.clip);
        Press(c.held);
        Tap(c.key);
        Step();
        // The modifier is let go before the next case, which may hold a different one.
        Release(c.held);
        Step();
        EXPECT_EQ(dlg->hexField->GetText(), c.shown);
    }
    {
        SCOPED_TRACE("pasting alone does not confirm");
        ExpectColour(1, 0.5f, 0, 1);
    }
}

TEST_F(ColorDialogs, TheBarsKeepTheirGradientsWhileTheButtonIsHeld)
{
    Open(1, 0, 0, 1);
    EXPECT_FLOAT_EQ(dlg->greenBar->gradient->reference.r, 1);
    // Outside the dialog, so no bar is being dragged: the held button alone freezes the gradients.
    MoveMouse(5, 5);
    Hub().MouseButton(0, true);
    Step();
    dlg->SetColor({0, 0, 1, 1});
    Step();
    EXPECT_FLOAT_EQ(dlg->greenBar->gradient->reference.r, 1) << "frozen";
    EXPECT_FLOAT_EQ(dlg->whitenessBar->gradient->reference.b, 1) << "the whiteness bar follows every frame";
    Hub().MouseButton(0, false);
    Step();
    EXPECT_FLOAT_EQ(dlg->greenBar->gradient->reference.r, 0);
    EXPECT_FLOAT_EQ(dlg->greenBar->gradient->reference.b, 1);
}

TEST_F(ColorDialogs, TheFirstDraggedSliderWins)
{
    Open(0, 0, 0, 1);
    // Set by hand, since one mouse cannot start two drags. If green were also applied, the press
    // at a tenth along the bars would lift it from 0 as it does red.
    dlg->greenBar->dragging = true;
    MoveMouse(360, 180);   // the red bar, before green in the order
    Hub().MouseButton(0, true);
    Step();
    Hub().MouseButton(0, false);
    Step();
    EXPECT_NEAR(dlg->GetColor().x, 0.1f, 1e-5f);
    EXPECT_NEAR(dlg->GetColor().y, 0, 1e-5f);
}

} // namespace
