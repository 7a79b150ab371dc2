// Image selectors: the eased slide of the carousel, its sizes and fades drawn during a
// slide, no wrap and steps dropped while it runs, curItem set at once; the custom
// selector stepping a variable round its pictures; every step reported as a click.
#include "OptionFixture.h"

#include "script/console/zoStringEnumVar.h"
#include "script/console/zoVar.h"
#include "ui/uiGfxImageSelector.h"

namespace {

using namespace ui;
using test::Seen;

// Tests the easing curve on its own, then three selectors driven by mouse, keys and direct calls.
// The expected fractions fit (1 - cos(pi * t / T)) / 2, so a quarter of the time gives 0.1464 and
// half gives 0.5. In the carousel a step sets targetItem at once, the slide runs over the
// following frames, and shownItem catches up when it ends. The custom selector writes its step
// into a bound variable instead. A press or key is reported as a click event with id 1 for forward
// and -1 for back.
TEST(SlideFraction, EasesInAndOut)
{
    struct Case {
        float t, expected;
    };
    for (const Case& c : {Case{0, 0}, Case{0.25f, 0.1464f}, Case{0.5f, 0.5f}, Case{0.75f, 0.8536f}, Case{1, 1}})
        EXPECT_NEAR(GfxScrollImageSelector::SlideFraction(c.t, 1), c.expected, 1e-3) << c.t;
    // Only the ratio counts: 0.5 out of 2 is a quarter of the way, the same as 0.25 out of 1.
    EXPECT_NEAR(GfxScrollImageSelector::SlideFraction(0.5f, 2), 0.1464f, 1e-3);
    EXPECT_EQ(GfxScrollImageSelector::SlideFraction(1, 0), 1) << "no slide time, no division";
}

// A picture that remembers every rectangle and colour it is drawn with; no renderer, so
// nothing reaches a device.
struct Drawn {
    float w, h, alpha;
    // The floats are compared exactly, so expected sizes have to be computed with the same steps
    // as the drawing code uses.
    bool operator==(const Drawn&) const = default;
};

class Selectors : public test::OptionFixture {
protected:
    // Places the control at x = 20 with a width of 600, so its centre is at 320. In each pair the
    // first picture is the active look and the second the plain one.
    GfxScrollImageSelector* Carousel(size_t count)
    {
        auto* c = AddControl<GfxScrollImageSelector>("carousel", 11, 20, 100, 600, 200);
        for (size_t i = 0; i < count; ++i)
            c->items.emplace_back(new zo::Image({0, 0, 1, 1}, nullptr), new zo::Image({0, 0, 1, 1}, nullptr));
        return c;
    }
    static Drawn Of(const x::H<zo::Image>& picture)
    {
        // Reads what the last RenderChildren left in the picture, so that call has to come first.
        return {picture->size.z, picture->size.w, picture->color.a};
    }
};

TEST_F(Selectors, ACarouselSlidesOnceDropsStepsMeanwhileAndStillReportsThem)
{
    GfxScrollImageSelector* c = Carousel(5);
    EXPECT_TRUE(c->clipChildren);
    c->SetCurItem(2);
    c->slideTime = 0.5f;
    MoveMouse(400, 200);   // right of the centre (320)
    Step();
    // The centre, less half of the 200-wide middle picture, less two places of 120, gives -20.
    EXPECT_FLOAT_EQ(c->rowStart, 320 - 100 - 120 * 2);

    Down();
    EXPECT_EQ(Only(Events(), kEventClick), (std::vector<Seen>{{4, 1, "carousel"}}));
    Up();
    EXPECT_EQ(c->targetItem, 3u);
    // Half way through: the fraction is 0.5 and the row has moved half a place left.
    Steps(3);   // the press's frame began the slide: four frames of 1/16 s
    ASSERT_FLOAT_EQ(c->slideElapsed, 0.25f);
    const float f = c->slideFraction;
    EXPECT_NEAR(f, GfxScrollImageSelector::SlideFraction(c->slideElapsed, 0.5f), 1e-5);
    // Half way this is -60, half of one 120-wide place to the left.
    EXPECT_FLOAT_EQ(c->slideOffset, -f * 120);
    EXPECT_EQ(c->GetCurItem(), 2u) << "the item still shown";

    c->RenderChildren(0);
    // With f at 0.5 both widths meet at 150, and the height is half of that, 75; the leaving item
    // shrinks from 200 while the next one grows from 100.
    const float leaving = 200 + f * (100 - 200), reaching = 100 + f * (200 - 100);
    EXPECT_EQ(Of(c->items[2].second), (Drawn{leaving, leaving / 2, 1}));
    EXPECT_EQ(Of(c->items[2].first), (Drawn{leaving, leaving / 2, 1 - f})) << "the active one fades out over it";
    EXPECT_EQ(Of(c->items[3].first), (Drawn{reaching, reaching / 2, 1}));
    // For the item coming in the roles swap: its active picture is opaque and the plain one fades
    // out.
    EXPECT_EQ(Of(c->items[3].second), (Drawn{reaching, reaching / 2, 1 - f}));
    EXPECT_EQ(Of(c->items[0].second), (Drawn{100, 50, 1}));

    Down();   // during the slide
    // The click is still reported although the step is dropped, so a listener can't take the event
    // as proof that the target moved.
    EXPECT_EQ(Only(Events(), kEventClick), (std::vector<Seen>{{4, 1, "carousel"}}));
    Up();
    EXPECT_EQ(c->targetItem, 3u) << "dropped";
    // Four more frames of 1/16 s cover the 0.25 s left of the slide.
    Steps(4);
    EXPECT_EQ(c->shownItem, 3u);
    Step();
    // The row position is checked one frame after shownItem changes: 320 - 100 - 360 = -140.
    EXPECT_FLOAT_EQ(c->rowStart, 320 - 100 - 120 * 3) << "item 3 centred";
    c->RenderChildren(0);
    EXPECT_EQ(Of(c->items[3].first), (Drawn{200, 100, 1}));
    EXPECT_EQ(Of(c->items[2].second), (Drawn{100, 50, 1}));
}

TEST_F(Selectors, ACarouselNeitherWrapsNorTakesAnItemOutsideItsList)
{
    GfxScrollImageSelector* c = Carousel(5);
    x::H<zo::StringEnumVar> choice(new zo::StringEnumVar);
    for (const char16_t* v : {u"a", u"b", u"c", u"d", u"e"})
        choice->AddValue(v);
    c->variable = choice.GetPtr();
    struct Case {
        uint32_t set, shown;
    };
    // An item outside the list is ignored, not clamped: setting 5 after 0 leaves 0, where clamping
    // would give 4.
    for (const Case& k : {Case{4, 4}, Case{9, 4}, Case{0, 0}, Case{5, 0}}) {
        c->SetCurItem(k.set);
        EXPECT_EQ(c->GetCurItem(), k.shown) << k.set;
        EXPECT_EQ(c->targetItem, k.shown);
    }
    c->StepPrev();
    EXPECT_EQ(c->targetItem, 0u) << "no wrap at the start";
    c->SetCurItem(4);
    c->StepNext();
    EXPECT_EQ(c->targetItem, 4u) << "no wrap at the end";
    EXPECT_EQ(choice->GetIndex(), 4);
    c->StepPrev();
    EXPECT_EQ(choice->GetIndex(), 3) << "the variable follows the target";

    MoveMouse(100, 200);   // left of the centre: a click steps back
    // The StepPrev above started a slide, and steps are dropped while one runs; setting the item
    // directly lets the press below count.
    c->SetCurItem(2);
    Step();
    Down();
    Step();
    Up();
    Step();
    EXPECT_EQ(c->targetItem, 1u);
}

TEST_F(Selectors, KeysAndPressesReportEveryStep)
{
    auto* s = AddControl<GfxImageSelector>("plain", 12, 100, 100, 50, 50);
    s->SetSoundName(u"click.wav");
    s->SetFocus();
    Step();
    Tap(pf::kKeyRight);
    Tap(pf::kKeyLeft);
    EXPECT_EQ(Only(Events(), kEventClick), (std::vector<Seen>{{4, 1, "plain"}, {4, -1, "plain"}}));
    // Both steps fall in the same batch of events, and one play of the sound is expected for the
    // two.
    EXPECT_EQ(Plays(s->sound), 1);
    MoveMouse(110, 110);
    Down(1);
    // The batch is kept because it is filtered twice, for the click and for the context press.
    const std::vector<Seen> seen = Events();
    EXPECT_EQ(Only(seen, kEventClick), (std::vector<Seen>{{4, -1, "plain"}}));
    EXPECT_EQ(Only(seen, kEventContextPress).size(), 1u) << "the context press follows";
    Up(1);
    Step();
}

TEST_F(Selectors, ACustomSelectorStepsItsVariableRoundThePictures)
{
    auto* s = AddControl<GfxCustomImageSelector>("custom", 13, 100, 100, 50, 50);
    for (int i = 0; i < 3; ++i)
        s->AddImage(new zo::Image({0, 0, 10, 10}, nullptr));
    x::H<zo::StringEnumVar> choice(new zo::StringEnumVar);
    // Four values against three pictures, on purpose: the step wraps by the number of pictures,
    // not by the number of values.
    for (const char16_t* v : {u"a", u"b", u"c", u"d"})
        choice->AddValue(v);
    // The same holds here: the range goes up to 5, yet a step forward from 2 gives 0.
    x::H<zo::RangedIntVar> ranged(new zo::RangedIntVar(2, 0, 5));
    struct Case {
        bool useEnum;
        bool forward;
        int32_t from, to;
    };
    const Case cases[] = {{true, true, 2, 0}, {true, false, 0, 2}, {true, false, 2, 1}, {true, true, 3, 1},   // (3 + 1) modulo three pictures
                         
                          {false, true, 2, 0}, {false, false, 0, 2}};
    for (const Case& c : cases) {
        if (c.useEnum) {
            s->variable = choice.GetPtr();
            choice->SetIndex(c.from);
        } else {
            s->variable = ranged.GetPtr();
            ranged->Set(c.from);
        }
        s->Step(c.forward);
        EXPECT_EQ(c.useEnum ? choice->GetIndex() : ranged->Get(), c.to) << c.from << (c.forward ? " +" : " -");
    }
    s->variable = nullptr;
    // Without a variable the step has nothing to write to and must simply return.
    s->StepNext();   // nothing to move
    x::H<zo::BoolVar> other(new zo::BoolVar(true));
    s->variable = other.GetPtr();
    s->StepNext();
    EXPECT_TRUE(other->Get()) << "another kind is left alone";

    s->variable = choice.GetPtr();
    // Index 2 is the last picture, so the press wraps to 0 and the right click then wraps back to
    // 2.
    choice->SetIndex(2);
    MoveMouse(110, 110);
    Down();
    EXPECT_EQ(Only(Events(), kEventClick), (std::vector<Seen>{{4, 1, "custom"}}));
    Up();
    Step();
    EXPECT_EQ(choice->GetIndex(), 0) << "a press steps forward, wrapping";
    Down(1);
    Step();
    Up(1);
    Step();
    EXPECT_EQ(choice->GetIndex(), 2) << "a right click steps back, wrapping";
}

} // namespace
