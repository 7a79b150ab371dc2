// Event code 10 (play animation `id`) reaches every animated value a control owns and
// no other; copies keep their animations and share their pictures.
#include "engine/anim/zoLinearAnim.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxCustomButtons.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxProgress.h"
#include "ui/uiGfxSlider.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;

// Two curves without keys: enough to be played by number.
template <class T>
zo::AnimControl<T>& TwoAnims(zo::AnimControl<T>& control)
{
    // With two entries the numbers 0 and 1 are both valid, so playing animation 1 has something to
    // pick.
    control.GetAnims().push_back(new zo::LinearAnim<T>);
    control.GetAnims().push_back(new zo::LinearAnim<T>);
    return control;
}

// Gives the number of the animation being played, or -1 while none has been, as the slider's
// untouched background colour shows further down.
template <class T>
int32_t Playing(const zo::AnimControl<T>& control)
{
    return control.GetCurrentAnim();
}

// The first field is the number of the animation. It is 1 and not 0, so a control that merely fell
// back to its first animation would fail the checks.
const Event kPlay1{1, 0, kEventPlayAnimation, nullptr};

TEST(ControlEvents, LabelPlaysItsWindowImageAndTextAnimations)
{
    x::H<GfxLabel> label(new GfxLabel);
    TwoAnims(label->pos);
    TwoAnims(label->color);
    TwoAnims(label->text.color);
    TwoAnims(label->text.scale);
    // True means that the event was taken. One call has to reach the window's own values and those
    // nested in the text.
    EXPECT_TRUE(label->HandleEvent(kPlay1));
    EXPECT_EQ(Playing(label->pos), 1);
    EXPECT_EQ(Playing(label->color), 1);
    EXPECT_EQ(Playing(label->text.color), 1);
    EXPECT_EQ(Playing(label->text.scale), 1);
    // The event carries the same number 1 as before and differs in its code, so the code alone
    // decides the refusal.
    EXPECT_FALSE(label->HandleEvent({1, 0, kEventClick, nullptr})) << "other codes are not its business";
}

TEST(ControlEvents, ButtonsPlayTheirPictureAndCaptionAnimations)
{
    x::H<GfxButton> b(new GfxButton);
    TwoAnims(b->color);
    TwoAnims(b->text.color);
    TwoAnims(b->textShadow.scale);
    EXPECT_TRUE(b->HandleEvent(kPlay1));
    EXPECT_EQ(Playing(b->color), 1);
    EXPECT_EQ(Playing(b->text.color), 1);
    EXPECT_EQ(Playing(b->textShadow.scale), 1);

    b->image = new zo::Image;
    b->text.str = u"copied";
    x::H<Window> copy(b->Clone());
    // Clone hands back a Window, and the cast relies on the copy having the class of its original.
    auto* c = static_cast<GfxButton*>(copy.GetPtr());
    // Compares the handles, not the pixels: both buttons must point to one Image.
    EXPECT_EQ(c->image, b->image) << "pictures are shared";
    EXPECT_EQ(c->text.str, u"copied");
    EXPECT_EQ(c->text.color.GetAnims().size(), 2u) << "captions come with their animations";
    EXPECT_EQ(c->onClick.GetConnectionCount(), 0u);

    x::H<GfxCustomRgnButton> rgn(new GfxCustomRgnButton);
    TwoAnims(rgn->focusColor);
    TwoAnims(rgn->angle);
    EXPECT_TRUE(rgn->HandleEvent(kPlay1));
    EXPECT_EQ(Playing(rgn->focusColor), 1);
    EXPECT_EQ(Playing(rgn->angle), 1);

    x::H<GfxCustomTextButton> text(new GfxCustomTextButton);
    TwoAnims(text->text.color);
    EXPECT_TRUE(text->HandleEvent(kPlay1));
    EXPECT_EQ(Playing(text->text.color), 1);
}

TEST(ControlEvents, ValueControlsPlayTheirOwnColours)
{
    x::H<GfxProgress> p(new GfxProgress);
    TwoAnims(p->imageColor);
    TwoAnims(p->color);
    EXPECT_TRUE(p->HandleEvent(kPlay1));
    EXPECT_EQ(Playing(p->imageColor), 1);
    EXPECT_EQ(Playing(p->color), 1);

    x::H<GfxCustomSlider> s(new GfxCustomSlider);
    TwoAnims(s->imageColor);
    TwoAnims(s->imageBgColor);
    TwoAnims(s->lineColor);
    EXPECT_TRUE(s->HandleEvent(kPlay1));
    EXPECT_EQ(Playing(s->imageColor), 1);
    // It was given two animations like its neighbours, so -1 comes from the event passing it by
    // and not from an empty list.
    EXPECT_EQ(Playing(s->imageBgColor), -1) << "the background's colour is not played";
    EXPECT_EQ(Playing(s->lineColor), 1);
}

// Runs both button families through the three types. The returned flag and the pressed state must
// agree: a radio button takes the event and is released, the other types refuse it and stay
// pressed.
TEST(ControlEvents, ARadioResetClearsOnlyRadioButtons)
{
    const Event reset{0, 0, kEventRadioReset, nullptr};
    for (int32_t type : {kButtonStandard, kButtonRadio, kButtonCheckBox}) {
        x::H<Button> b(new Button);
        b->type = type;
        // Set directly, without a click, so that the reset is the sole event the button gets.
        b->pressed = true;
        EXPECT_EQ(b->HandleEvent(reset), type == kButtonRadio);
        EXPECT_EQ(b->pressed, type != kButtonRadio);
        x::H<RgnButton> r(new RgnButton);
        r->type = type;
        r->pressed = true;
        EXPECT_EQ(r->HandleEvent(reset), type == kButtonRadio);
        EXPECT_EQ(r->pressed, type != kButtonRadio);
    }
}

} // namespace
