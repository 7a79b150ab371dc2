/*
 * Checks the scoring rules of a snooker stroke, the shape of the D and the text log of the
 * evaluator. The rule tests run tables of strokes: each row fills an Input, and the Result or the
 * separate outputs are compared with the row. Potted balls travel as one bit code, built by the
 * small helpers below. The log tests share a fixture that turns on a global switch, points the
 * evaluator at a temporary folder and reads the file back as text.
 */
#include "game/physics/shot_evaluator.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using g::ShotEvaluator;

// The number of reds sits unshifted in the low bits. The colours start at bit 5, so even fifteen
// reds do not run into them.
constexpr uint32_t Reds(uint32_t n) { return n; }
// For types 2 to 7 only: yellow, 2, gives bit 5 (0x20) and black, 7, gives bit 10 (0x400).
constexpr uint32_t Colour(int type) { return 1u << (type + 3); }
// Bit 11, the next one above the black.
constexpr uint32_t kCue = 0x800;

// The rows fill this by position, so a field added or moved here shifts the values of every row.
struct Case {
    const char* name;
    ShotEvaluator::Input in;
    int32_t awarded, foul;
    bool changeTurn;
    // next is -1 when any colour is on. In each row restore equals next raised to at least 2, the
    // yellow; after the final black both are 8, one past the last type.
    int32_t next, restore;
    bool anyColour;
    int32_t finish;
    // The two flags are independent: the pink potted with the cue ball sets only the first, a free
    // ball missed entirely only the second.
    bool missRule, wrongContact;
};

// Input fields: reds on table, any colour, booked, ball on, first hit, touching ball, potted, free ball, snookered.
const Case kCases[] = {
    {"two reds from a red", {true, false, 1, 1, 1, -1, Reds(2), false, false}, 2, 0, false, -1, 2, true, 0, false, false},
    {"red on, nothing hit", {true, false, 1, 1, -1, -1, 0, false, false}, 0, 4, true, 1, 2, false, 0, true, true},
    {"black booked, a red potted", {true, true, 7, -1, 7, -1, Reds(1), false, false}, 0, 7, true, 1, 2, false, 0, false, false},
    {"pink potted, cue ball in", {true, true, 6, -1, 6, -1, Colour(6) | kCue, false, false}, 0, 6, true, 1, 2, false, 0, true, false},
    {"blue on, potted alone", {false, false, 5, 5, 5, -1, Colour(5), false, false}, 5, 0, false, 6, 6, false, 0, false, false},
    {"black on, potted: frame over", {false, false, 7, 7, 7, -1, Colour(7), false, false}, 7, 0, false, 8, 8, false, 1, false, false},
    {"any colour, green, no reds", {false, true, 3, -1, 3, -1, Colour(3), false, false}, 3, 0, false, 2, 2, false, 0, false, false},
    {"any colour, green, reds left", {true, true, 3, -1, 3, -1, Colour(3), false, false}, 3, 0, false, 1, 2, false, 0, false, false},
    {"free ball pink for brown", {false, false, 6, 4, 6, -1, Colour(6), true, false}, 4, 0, false, 4, 4, false, 0, false, false},
    {"free ball that snookers", {false, false, 6, 4, 6, -1, Colour(6), true, true}, 0, 4, true, 4, 4, false, 0, false, false},
    {"free ball with a red on", {true, false, 6, 1, 6, -1, Reds(1) | Colour(6), true, false}, 7, 0, false, -1, 2, true, 0, false, false},
    {"blue on, touching yellow", {false, false, 5, 5, 5, 2, Colour(5), false, false}, 0, 5, true, 5, 5, false, 0, false, false},
    {"brown on, hit nothing", {false, false, 4, 4, -1, -1, 0, false, false}, 0, 4, true, 4, 4, false, 0, true, true},
    {"green on, blue first", {false, false, 3, 3, 5, -1, 0, false, false}, 0, 5, true, 3, 3, false, 0, true, true},
    {"red on, missed pot", {true, false, 1, 1, 1, -1, 0, false, false}, 0, 0, true, 1, 2, false, 0, false, false},
    {"colour booked, missed, no reds", {false, true, 4, -1, 4, -1, 0, false, false}, 0, 0, true, 2, 2, false, 0, false, false},
    {"red booked, reds gone", {false, false, 1, 1, 1, -1, 0, false, false}, 0, 0, true, 2, 2, false, 0, false, false},
    {"free ball missed entirely", {false, false, 6, 4, -1, -1, 0, true, false}, 0, 4, true, 4, 4, false, 0, false, true},
    {"free ball, brown itself too", {false, false, 6, 4, 6, -1, Colour(6) | Colour(4), true, false}, 4, 0, false, 5, 5, false, 0, false, false},
    {"free ball, cue ball in", {false, false, 6, 4, 6, -1, Colour(6) | kCue, true, false}, 0, 4, true, 4, 4, false, 0, false, false},
};

TEST(ShotEvaluator, CasesOfTheRules)
{
    // One evaluator serves all the rows, so a result that depended on an earlier stroke would show
    // up here.
    ShotEvaluator evaluator;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Created anew for each row, so no value from an earlier row can hide a field that was not
        // written.
        ShotEvaluator::Result r;
        evaluator.Evaluate(r, c.in);
        // A free ball scores as the ball on: pink played for brown earns 4, not 6, and still 4
        // when the brown drops with it.
        EXPECT_EQ(r.AwardedPoints, c.awarded);
        EXPECT_EQ(r.FoulPoints, c.foul);
        EXPECT_EQ(r.bChangeTurn, c.changeTurn);
        // After a free ball alone the ball on stays, 4 for brown; only when the brown itself is
        // potted too does it move on to 5.
        EXPECT_EQ(r.NextBallType, c.next);
        EXPECT_EQ(r.RestoreFromType, c.restore);
        EXPECT_EQ(r.bAnyColor, c.anyColour);
        EXPECT_EQ(r.bFinish, c.finish);
        EXPECT_EQ(r.bMissRuleRestore, c.missRule);
        EXPECT_EQ(r.bWrongFirstContact, c.wrongContact);
        EXPECT_FALSE(r.bRestoreBalls);   // never written by the evaluator
    }
}

// Calls JudgeStroke directly, so the foul value is tested apart from the choice of the next ball.
TEST(ShotEvaluator, FoulValuesOfAPlainStroke)
{
    ShotEvaluator evaluator;
    // Where there is a foul, its value is the highest type among the booked, first hit, touching
    // and potted balls, but at least 4. Yellow potted while touching the black: the highest of 2,
    // 2, 7 and 2 is 7.
    const struct { int32_t booked, first, touching; uint32_t potted; int32_t foul, points; } cases[] = {
        {1, 1, -1, Reds(1) | Colour(2), 4, 0},   // a colour with the reds: yellow 2 raised to 4
        {1, 1, -1, Reds(1) | Colour(7), 7, 0},   // the black is never raised, it is worth 7
        {2, 2, 7, Colour(2), 7, 0},              // touching the black
        {5, 5, -1, Colour(2) | Colour(5), 5, 0}, // a lower colour with the blue: the blue's value
        {-1, -1, -1, 0, 0, 0},                   // nothing booked, nothing hit: no foul, no points
        {1, 2, -1, 0, 4, 0},                     // a colour first when a red is on
        {3, 3, -1, Reds(3), 4, 0},               // reds potted on a colour
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.booked << "/" << c.first << " potted " << c.potted);
        ShotEvaluator::Input in;
        in.BookedBallType = c.booked;
        in.FirstBallType = c.first;
        in.TouchingBallKickType = c.touching;
        in.ShotBallcode = c.potted;
        // The outputs start at values the rows do not expect, so foul, points and onBall pass only
        // if the call writes them.
        bool wrong = false, onBall = true;
        int32_t foul = -1, points = -1;
        evaluator.JudgeStroke(wrong, foul, points, in, onBall);
        EXPECT_EQ(foul, c.foul);
        EXPECT_EQ(points, c.points);
        // Each row expects 0 points, so onBall has to turn from true to false.
        EXPECT_EQ(onBall, c.points > 0);
    }
}

TEST(ShotEvaluator, BallValueAndFirstBallOn)
{
    // Runs past both ends of 1 to 7; -1, the code for no ball, must be worth 0 as well.
    for (int t = -2; t <= 9; ++t)
        EXPECT_EQ(ShotEvaluator::BallValue(t), t >= 1 && t <= 7 ? t : 0) << t;
    EXPECT_EQ(g::FirstBallOnType(5), 2);   // the colours
    EXPECT_EQ(g::FirstBallOnType(6), 7);   // re-spotted black
    for (int type : {0, 1, 2, 3, 4, 7, 99})
        EXPECT_EQ(g::FirstBallOnType(type), 1) << type;
}

TEST(IsInsideD, EdgesOfTheD)
{
    // The points fit a half circle of radius 0.289 around (0, -1.029) that excludes its arc. For
    // (-0.2, -1.25) the distance is the root of 0.04 + 0.0488, about 0.298, so it is outside; (0,
    // -1.317) is 0.288 away and inside.
    const struct { float x, z; bool inside; } cases[] = {
        {0.0f, -1.029f, true},    // on the baulk line
        {0.289f, -1.029f, false}, // on the arc
        {0.0f, -1.0f, false},     // beyond the baulk line
        {0.2f, -1.2f, true},
        {-0.2f, -1.25f, false},
        {0.0f, -1.317f, true},
        {0.0f, -1.319f, false},
    };
    for (const auto& c : cases) {
        // The absurd height shows that only x and z count.
        const float p[3] = {c.x, 123.0f, c.z};
        EXPECT_EQ(g::IsInsideD(p), c.inside) << c.x << ", " << c.z;
    }
}

// The logs, read back from the UTF-16 file the evaluator writes.
struct ShotLog : testing::Test {
    ShotLog()
    {
        evaluator.SetFileName(folder.Path(u"shots.log"));
        g::DebugLogShotProc = true;
    }
    // The switch is global and would otherwise stay on for the tests that run later.
    ~ShotLog() override { g::DebugLogShotProc = false; }
    std::u16string Text() const
    {
        const std::vector<uint8_t> bytes = folder.Read("shots.log");
        std::u16string text;
        // Testing i + 1 keeps the pair inside the buffer; an empty file gives an empty text.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {   // after the byte-order mark
            // The low byte comes first: 0x12, 0x04 becomes 0x0412, the letter В.
            const char16_t c = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
            if (c != u'\r')   // the text log ends its lines with CR LF
                text += c;
        }
        return text;
    }

    // Declared before the evaluator, so it is destroyed after it.
    test::TempFolder folder;
    ShotEvaluator evaluator;
};

TEST_F(ShotLog, InputAndResultTexts)
{
    ShotEvaluator::Result r;
    // Two reds are potted here, yet the log names red once: the list gives kinds, not counts.
    evaluator.Evaluate(r, {true, false, 1, 1, 1, -1, Reds(2) | Colour(3) | kCue, false, false});
    evaluator.Evaluate(r, {false, true, 6, -1, -1, -1, 0, true, false});
    // The counter is the number of the next shot: the texts below are headed 0 and 1.
    EXPECT_EQ(evaluator.GetShotCounter(), 2);
    // Compared character by character, so the uneven spaces belong to it: a double one after "по",
    // none before "красный" in the next-ball line but one before "желтый".
    const std::u16string expected =
        u"Shot 0\n"
        u"Входные данные:\n"
        u"Был заказан: красный\n"
        u"Попали по  красному\n"
        u"Забили шары: \n"
        u"   красный\n"
        u"    зеленый\n"
        u"    белый\n"
        u"Красные шары еще есть\n"
        u"Shot result: \n"
        u"Начислено игроку = 0 очков\n"
        u"Переход хода.\n"
        u"Фол = 4 очков\n"
        u"Следующий шар:красный\n"
        u"bMissRuleRestore = 1\n"
        u"\n"
        u"Shot 1\n"
        u"Входные данные:\n"
        u"Был заказан: любой, выбран -  розовый\n"
        u"Попали по  никакому\n"
        u"Забитых шаров нет\n"
        u"Красных шаров на поле нет\n"
        u"Был свободный шар!\n"
        u"Shot result: \n"
        u"Начислено игроку = 0 очков\n"
        u"Переход хода.\n"
        u"Фол = 0 очков\n"   // a free ball that hit nothing while any colour was on
        u"Следующий шар: желтый\n"
        u"\n";
    EXPECT_EQ(Text(), expected);
}

TEST_F(ShotLog, ResultTextsOfTheNextBall)
{
    ShotEvaluator::Result r;
    // Filled by hand, because Evaluate leaves bRestoreBalls alone and the restore line could not
    // be reached through it.
    r.AwardedPoints = 7;
    r.bRestoreBalls = true;
    r.RestoreFromType = 5;
    r.bAnyColor = true;
    r.NextBallType = -1;
    r.bFinish = 1;
    evaluator.LogResult(r);
    r.bRestoreBalls = false;
    r.bAnyColor = false;
    // No ball has type 9: the line stops after its colon, and the one line break that follows is
    // the closing one of the entry.
    r.NextBallType = 9;
    r.bFinish = 0;
    evaluator.LogResult(r);
    EXPECT_EQ(Text(), u"Shot result: \n"
                      u"Начислено игроку = 7 очков\n"
                      u"Восстановить шары начиная с синего.\n"
                      u"Следующий шар: любой цветной\n"
                      u"bFinish = 1\n"
                      u"\n"
                      u"Shot result: \n"
                      u"Начислено игроку = 7 очков\n"
                      u"Следующий шар:"
                      u"\n");
}

TEST_F(ShotLog, NothingIsWrittenWhileTheSwitchIsOff)
{
    // The fixture has already turned the switch on. With it off the shot counter stays at 0 too,
    // so it numbers logged shots, not evaluated ones.
    g::DebugLogShotProc = false;
    ShotEvaluator::Result r;
    evaluator.Evaluate(r, {true, false, 1, 1, 1, -1, Reds(1), false, false});
    EXPECT_FALSE(folder.Exists("shots.log"));
    EXPECT_EQ(evaluator.GetShotCounter(), 0);
}

TEST(ShotEvaluatorLog, WritesToTheDefaultLog)
{
    // Built without the fixture, so no file name has been set; only the default name is checked
    // and no shot is evaluated.
    ShotEvaluator evaluator;
    EXPECT_EQ(evaluator.GetFileName(), u"errors.log");
}

} // namespace
