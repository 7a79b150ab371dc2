// The ball pointer: taken over at its node, hidden until the table shows it, bobbing
// over the ball with its period and amplitude, standing still while hidden.
#include "tests/game/table/TableFixture.h"

#include <gtest/gtest.h>

namespace {

using tabletest::TableScene;
using tabletest::ThrownText;
using tabletest::Translation;

// Takes a ball pointer through Init, ShowAt and Hide and reads the result after each frame from
// its node. The bobbing height is read from the matrix of the node's controller, which Init
// replaces with its own, so Init has to come before any frame that is measured. Time advances only
// through Frame, and the phase it builds up is what the tests follow.
float PointerY(g::BallPointer* p) { return Translation(p->GetNode()->GetControl()->GetMatrix()).y; }

TEST(BallPointer, InitTakesTheNodeOverAndHides)
{
    TableScene t;
    ASSERT_NE(t.pointer, nullptr);
    EXPECT_EQ(t.pointer->state, g::BallPointer::NotInitialised);
    EXPECT_FLOAT_EQ(t.pointer->UpOffset, 0.12f);
    EXPECT_FLOAT_EQ(t.pointer->Period, 1.0f);
    EXPECT_FLOAT_EQ(t.pointer->Amplitude, 0.04f);
    t.pointer->Init();
    EXPECT_EQ(t.pointer->state, g::BallPointer::Hidden);
    EXPECT_EQ(t.pointer->basePosition, (x::Vector3_<float>{0, 0.1f, 0}));
    EXPECT_NE(dynamic_cast<g::GameObjMatrixControl*>(t.pointer->GetNode()->GetControl()), nullptr);
    t.Frame(0.25f);
    EXPECT_FALSE(t.pointer->GetNode()->visible);
    EXPECT_EQ(t.pointer->phase, 0.0f);

    test::TableSceneOptions o;
    // Strips the controller from the root's last child, which is the pointer's node here, so Init
    // finds nothing to take over.
    o.edit = [](zo::Scene& scene) { scene.GetRoot()->GetChildren().back()->SetControl(nullptr); };
    TableScene bare(o);
    EXPECT_EQ(ThrownText([&] { bare.pointer->Init(); }), u"BallPointer node has not matrix control");
    // Init throws before it changes the state, so a failed pointer still counts as not
    // initialised.
    EXPECT_EQ(bare.pointer->state, g::BallPointer::NotInitialised);
}

TEST(BallPointer, BobsOverTheBallAndStandsStillWhileHidden)
{
    TableScene t;
    t.pointer->Init();
    // With two seconds to a period, each step of 0.5 is a quarter turn. The middle is 0.02625 +
    // 0.12 = 0.14625, the top 0.18625 and the bottom 0.10625.
    t.pointer->Period = 2.0f;
    const x::Vector3_<float> ball{0.3f, 0.02625f, -0.4f};
    t.pointer->ShowAt(ball);
    const float mid = ball.y + 0.12f;
    struct Step {
        float seconds;
        float y;
    } steps[] = {
        {0.5f, mid + 0.04f},   // a quarter of the period: the top
        {0.5f, mid},
        {0.5f, mid - 0.04f},   // three quarters: the bottom
        {0.5f, mid},           // one period: the middle again
    };
    for (const Step& s : steps) {
        t.Frame(s.seconds);
        EXPECT_TRUE(t.pointer->GetNode()->visible);
        EXPECT_NEAR(PointerY(t.pointer), s.y, 1e-5f);
        // The phase is kept within one turn, also after the fourth step has completed the period.
        EXPECT_LE(t.pointer->phase, 6.2831853f);
        const x::Vector3_<float> at = Translation(t.pointer->GetNode()->GetWorldMatrix());
        EXPECT_EQ(at.x, ball.x);
        EXPECT_EQ(at.z, ball.z);
    }
    // Stops at the top, a quarter turn in. The 0.6 seconds hidden must not count, so 0.5 more
    // after ShowAt ends at the middle; a phase reset by ShowAt would end at the top instead.
    t.Frame(0.5f);
    const float phase = t.pointer->phase;
    t.pointer->Hide();
    t.Frame(0.3f);
    t.Frame(0.3f);
    EXPECT_FALSE(t.pointer->GetNode()->visible);
    EXPECT_EQ(t.pointer->phase, phase) << "hidden, the phase stands";
    t.pointer->ShowAt(ball);
    t.Frame(0.5f);
    EXPECT_NEAR(PointerY(t.pointer), mid, 1e-5f) << "on from where it stood";
}

} // namespace
