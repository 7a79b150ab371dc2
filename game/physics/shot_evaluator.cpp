/*
 * Judges one snooker stroke from a summary of what was hit and potted, and works out the score,
 * the foul value, the change of turn and the next ball on. Evaluate picks the normal or the
 * free-ball judge, copies its verdict into the result, then chooses the next ball by whether the
 * stroke scored cleanly. Ball types double as point values here, red being 1 and black 7, so the
 * larger of two types is also the dearer ball. The judges keep no state; the shot counter moves
 * only when the input is logged.
 */
#include "game/physics/shot_evaluator.h"

#include "base/xFormat.h"
#include "game/physics/baulk.h"

#include <algorithm>

namespace g {

bool DebugLogShotProc = false;

namespace {

constexpr int32_t kGameTypeColours = 5;          // EGameType_Colours
constexpr int32_t kGameTypeReSpottedBlack = 6;   // EGameType_ReSpottedBlack

int32_t RedsPotted(uint32_t code) { return static_cast<int32_t>(code & kPottedRedsMask); }
// The colour test comes first, so PottedColourBit is asked only about yellow to black.
bool ColourPotted(uint32_t code, int32_t colour) { return IsColour(colour) && (code & PottedColourBit(colour)) != 0; }

// The colours' names in the logs, yellow to black.
const char16_t* const kColourNames[6] = {
    u" желтый\n", u" зеленый\n", u" коричневый\n", u" синий\n", u" розовый\n", u" черный\n",
};
const char16_t* const kFirstHitNames[8] = {
    u" никакому\n", u" красному\n", u" желтому\n", u" зеленому\n",
    u" коричневому\n", u" синему\n", u" розовому\n", u" черному\n",
};
const char16_t* const kPottedNames[8] = {
    u"   красный\n", u"    желтый\n", u"    зеленый\n", u"    коричневый\n",
    u"    синий\n", u"    розовый\n", u"    черный\n", u"    белый\n",
};
const char16_t* const kRestoreNames[6] = {
    u" желтого.\n", u" зеленого.\n", u" коричневого.\n", u" синего.\n", u" розового.\n", u" черного.\n",
};

const char16_t* ColourName(int32_t type) { return IsColour(type) ? kColourNames[type - EBallType_Yellow] : nullptr; }

} // namespace

int32_t FirstBallOnType(int32_t gameType)
{
    if (gameType == kGameTypeColours)
        return EBallType_Yellow;
    if (gameType == kGameTypeReSpottedBlack)
        return EBallType_Black;
    return EBallType_Red;
}

bool IsInsideD(const float point[3])
{
    const float x = point[0], z = point[2];
    if (z > kBaulkLineZ)
        return false;
    // The D's centre is at x = 0 on the baulk line. Comparing squares spares a root.
    const float dz = z - kBaulkLineZ;
    return x * x + dz * dz < kDRadius * kDRadius;
}

ShotEvaluator::ShotEvaluator() : x::file::Log(nullptr) {}

// Writes each field of the result except bRestoreBalls, which keeps the caller's value.
void ShotEvaluator::Evaluate(Result& result, const Input& input)
{
    if (DebugLogShotProc)
        LogInput(input);
    bool wrongFirstContact = false, onBallPotted = false;
    int32_t foul = 0, points = 0;
    if (input.FreeBall)
        JudgeFreeBallStroke(wrongFirstContact, foul, points, input, onBallPotted);
    else
        JudgeStroke(wrongFirstContact, foul, points, input, onBallPotted);
    result.bWrongFirstContact = wrongFirstContact;
    // A touching-ball foul alone, or a wrong ball potted after a right first contact, does not set
    // this, and a free-ball stroke never does.
    result.bMissRuleRestore = !input.FreeBall && (wrongFirstContact || (input.ShotBallcode & kPottedCueBallBit) != 0);
    result.FoulPoints = foul;
    result.AwardedPoints = points;
    result.bFinish = 0;
    // A stroke counts as a score only with points and no foul. This is the exact opposite of the
    // bChangeTurn condition below, so the turn passes in just the cases handled by the else
    // branch.
    if (foul <= 0 && points != 0) {
        NextBallAfterScore(result, input, onBallPotted);
    } else {
        result.bAnyColor = false;
        if (input.RedsOnTable) {
            result.NextBallType = EBallType_Red;
            result.RestoreFromType = EBallType_Yellow;
        } else if (input.BookedBallType == EBallType_Red || input.AnyColor) {
            result.NextBallType = EBallType_Yellow;
            result.RestoreFromType = EBallType_Yellow;
        } else {
            result.NextBallType = result.RestoreFromType = input.BallOnType;
        }
    }
    result.bChangeTurn = foul > 0 || points == 0;
    if (DebugLogShotProc)
        LogResult(result);
}

// Each kind of foul gets its own candidate value, with zero for not committed. The candidates are
// raised to the minimum and the largest one becomes the foul, so several fouls in a stroke are not
// added up.
void ShotEvaluator::JudgeStroke(bool& wrongFirstContact, int32_t& foul, int32_t& points, const Input& input,
                                bool& onBallPotted) const
{
    const int32_t b = input.BookedBallType, f = input.FirstBallType;
    const uint32_t code = input.ShotBallcode;
    const int32_t reds = RedsPotted(code);

    // A wrong first contact costs the dearer of the two balls. Blue booked and black hit gives 7;
    // red booked and yellow hit gives 2, which the minimum then lifts to 4.
    int32_t contact = f == b ? 0 : std::max(b, f);
    wrongFirstContact = contact != 0;
    int32_t touch = BallValue(input.TouchingBallKickType);
    int32_t cueBall = (code & kPottedCueBallBit) ? kLeastFoul : 0;
    // A red potted out of turn is charged at the booked ball's value, not at one point.
    int32_t red = b != EBallType_Red && reds != 0 ? b : 0;
    // Indexed by ball type, so entries 0 and 1 stay unused. The booked colour itself is left at
    // zero.
    int32_t colours[8] = {};
    for (int32_t c = EBallType_Yellow; c <= EBallType_Black; ++c)
        colours[c] = b != c && ColourPotted(code, c) ? c : 0;

    // A foul is worth at least four, and at least the ball on.
    const int32_t minimum = std::max(b, kLeastFoul);
    // Zero must stay zero, or a foul that did not happen would be charged at the minimum.
    auto raise = [minimum](int32_t& value) {
        if (value != 0 && value < minimum)
            value = minimum;
    };
    raise(contact);
    raise(touch);
    raise(cueBall);
    raise(red);
    // Black is left out because its 7 is already at least as large as the minimum for any ball
    // booked.
    for (int32_t c = EBallType_Yellow; c < EBallType_Black; ++c)
        raise(colours[c]);

    foul = std::max({std::max(touch, 0), contact, cueBall, red});
    for (int32_t c = EBallType_Yellow; c <= EBallType_Black; ++c)
        foul = std::max(foul, colours[c]);

    points = 0;
    // Any foul cancels the points. Otherwise each red counts one, so two reds in a stroke give 2,
    // and a booked colour counts its own value.
    if (foul == 0) {
        if (b == EBallType_Red)
            points = reds;
        else if (IsColour(b))
            points = ColourPotted(code, b) ? b : 0;
    }
    onBallPotted = points > 0;
}

// Here the booked ball is the free ball, while BallOnType still names the ball that is really on.
// The latter sets the least foul and decides whether the order of colours moves on.
void ShotEvaluator::JudgeFreeBallStroke(bool& wrongFirstContact, int32_t& foul, int32_t& points, const Input& input,
                                        bool& onBallPotted) const
{
    const int32_t b = input.BookedBallType, f = input.FirstBallType, on = input.BallOnType;
    const uint32_t code = input.ShotBallcode;
    const int32_t reds = RedsPotted(code);

    // Hitting nothing is charged at the ball on, hitting a wrong ball at the dearer of the free
    // ball and the ball hit.
    const int32_t contact = f == EBallType_None ? on : (f == b ? 0 : std::max(b, f));
    wrongFirstContact = contact != 0;
    foul = std::max(contact, 0);
    // The 1 only marks that a foul took place; the minimum below turns it into the real value.
    // With pink on, it becomes 6.
    foul = std::max(foul, input.SnookeredByFreeBall ? 1 : 0);
    foul = std::max(foul, BallValue(input.TouchingBallKickType));
    foul = std::max(foul, (code & kPottedCueBallBit) != 0 ? 1 : 0);
    const int32_t minimum = std::max(on, kLeastFoul);
    if (foul != 0 && foul < minimum)
        foul = minimum;

    points = 0;
    onBallPotted = false;
    if (foul != 0)
        return;
    if (reds == 0 && (code & kPottedColoursMask) == 0)
        return;
    // Potting colours besides the free ball is no foul in this stroke.
    if (on == EBallType_Red && reds > 0) {
        points = reds;
        for (int32_t c = EBallType_Yellow; c <= EBallType_Black; ++c)
            points += ColourPotted(code, c) ? c : 0;
    } else {
        // The free ball scores as the ball on, whatever its own value: with green on and blue
        // potted as the free ball, the stroke is worth three.
        points = BallValue(on);
    }
    // Kept apart from the points because a free ball can score while the ball on stays up.
    // NextBallAfterScore needs that difference.
    if (on == EBallType_Red)
        onBallPotted = reds > 0;
    else
        onBallPotted = ColourPotted(code, on);
}

// Called only after a clean scoring stroke. RestoreFromType is the lowest colour to come back, so
// yellow there means the whole set.
void ShotEvaluator::NextBallAfterScore(Result& result, const Input& input, bool onBallPotted) const
{
    // Tested before the other cases, so a free ball potted with red on also earns the choice of a
    // colour. The type None together with bAnyColor stands for that choice.
    if (input.BallOnType == EBallType_Red) {
        result.NextBallType = EBallType_None;
        result.RestoreFromType = EBallType_Yellow;
        result.bAnyColor = true;
    } else if (input.AnyColor) {
        result.NextBallType = input.RedsOnTable ? EBallType_Red : EBallType_Yellow;
        result.RestoreFromType = EBallType_Yellow;
        result.bAnyColor = false;
    } else if (input.FreeBall && !onBallPotted) {
        result.NextBallType = result.RestoreFromType = input.BallOnType;
        result.bAnyColor = false;
    } else {
        // Green potted (3) puts brown (4) on and leaves green down. Black (7) gives 8, which is
        // past the last type and ends the frame, so bFinish has to be read before NextBallType is
        // used as a ball.
        result.NextBallType = result.RestoreFromType = input.BallOnType + 1;
        if (result.NextBallType > EBallType_Black)
            result.bFinish = 1;
        result.bAnyColor = false;
    }
}

void ShotEvaluator::LogInput(const Input& input)
{
    WriteString(x::FormatString(u"Shot %d\n", shotCounter_).c_str());
    // Counts logged inputs, not strokes: with logging off the number stands still.
    ++shotCounter_;
    WriteString(u"Входные данные:\n");
    if (input.BookedBallType == EBallType_Red) {
        WriteString(u"Был заказан: красный\n");
    } else {
        WriteString(u"Был заказан:");
        if (input.AnyColor)
            WriteString(u" любой, выбран - ");
        if (const char16_t* name = ColourName(input.BookedBallType))
            WriteString(name);
    }
    WriteString(u"Попали по ");
    if (input.FirstBallType == EBallType_None)
        WriteString(kFirstHitNames[0]);
    else if (input.FirstBallType >= EBallType_Red && input.FirstBallType <= EBallType_Black)
        WriteString(kFirstHitNames[input.FirstBallType]);
    const uint32_t code = input.ShotBallcode;
    if (code != 0) {
        WriteString(u"Забили шары: \n");
        // Reds are named once, however many went down.
        if (RedsPotted(code) != 0)
            WriteString(kPottedNames[0]);
        for (int32_t c = EBallType_Yellow; c <= EBallType_Black; ++c)
            if (ColourPotted(code, c))
                WriteString(kPottedNames[c - 1]);
        if (code & kPottedCueBallBit)
            WriteString(kPottedNames[7]);
    } else {
        WriteString(u"Забитых шаров нет\n");
    }
    WriteString(input.RedsOnTable ? u"Красные шары еще есть\n" : u"Красных шаров на поле нет\n");
    if (input.FreeBall)
        WriteString(u"Был свободный шар!\n");
}

void ShotEvaluator::LogResult(const Result& result)
{
    WriteString(u"Shot result: \n");
    WriteString(x::FormatString(u"Начислено игроку = %d очков\n", result.AwardedPoints).c_str());
    // Every foul passes the turn, so no foul goes unlogged here. A plain miss prints a foul of 0.
    if (result.bChangeTurn) {
        WriteString(u"Переход хода.\n");
        WriteString(x::FormatString(u"Фол = %d очков\n", result.FoulPoints).c_str());
    }
    if (result.bRestoreBalls) {
        WriteString(u"Восстановить шары начиная с");
        if (IsColour(result.RestoreFromType))
            WriteString(kRestoreNames[result.RestoreFromType - EBallType_Yellow]);
    }
    WriteString(u"Следующий шар:");
    // bAnyColor has to be asked before the name, as the next type is None in that case. After the
    // black, ColourName returns null and no name is written.
    if (result.NextBallType == EBallType_Red)
        WriteString(u"красный\n");
    else if (result.bAnyColor)
        WriteString(u" любой цветной\n");
    else if (const char16_t* name = ColourName(result.NextBallType))
        WriteString(name);
    if (result.bFinish != 0)
        WriteString(x::FormatString(u"bFinish = %d\n", result.bFinish).c_str());
    if (result.bMissRuleRestore)
        WriteString(x::FormatString(u"bMissRuleRestore = %d\n", int32_t(result.bMissRuleRestore)).c_str());
    WriteString(u"\n");
    Close();
}

} // namespace g
