/*
 * Binds the solver's settings to named properties and judges whether the values they hold make a
 * playable table. Loading goes through the setters, which turn floats into 16.16 fixed point, and
 * the fault check reads back through the getters, so it judges what the simulation will use and
 * not what was typed. The two lists belong together: a constant added to the properties is checked
 * only once it also has a row in the range table. The check only reports; it corrects nothing.
 */
#include "base/xClassBuilder.h"
#include "base/xFormat.h"
#include "game/physics/snooker_solver.h"

namespace g {

// The strings are part of the data file's format: a renamed property no longer matches files
// already written, while the C++ names behind it can change freely.
void SnookerSolver::DescribeClass(x::StdClass& cls)
{
    using S = SnookerSolver;
    cls.Register(u"SnookerSolver", &x::NewObject<SnookerSolver>);
    // Length and width are given in full but stored as halves. Halving drops the lowest raw bit:
    // 131073 raw is kept as 65536 and reads back as 131072.
    cls.AddProtectedProperty(u"TableLength", &S::GetTableLength, &S::SetTableLength, u"длина стола, вдоль оси Z");
    cls.AddProtectedProperty(u"TableWidth", &S::GetTableWidth, &S::SetTableWidth, u"ширина стола, вдоль оси X");
    // The radius has to go through its setter: the inertia factor, 2/5·R², depends on it, and
    // writing the constant directly would leave the two out of step.
    cls.AddProtectedProperty(u"BallRadius", &S::GetBallRadius, &S::SetBallRadius, u"радиус шаров");
    cls.AddProtectedProperty(u"BallMass", &S::GetBallMass, &S::SetBallMass, u"масса шаров");
    cls.AddProtectedProperty(u"BallBallFrictionConst", &S::GetBallBallFrictionConst, &S::SetBallBallFrictionConst,
                             u"коэффициент трения скольжения между шарами");
    cls.AddProtectedProperty(u"BallTableFrictionConst", &S::GetBallTableFrictionConst,
                             &S::SetBallTableFrictionConst, u"коэффициент трения скольжения между шаром и столом");
    cls.AddProtectedProperty(u"BallCushionFrictionConst", &S::GetBallCushionFrictionConst,
                             &S::SetBallCushionFrictionConst, u"коэффициент трения скольжения между шаром и бортом");
    cls.AddProtectedProperty(u"BallBallRestitution", &S::GetBallBallRestitution, &S::SetBallBallRestitution,
                             u"коэффициент восстановление при столкновении шар-шар");
    // Despite the property's name this is not the bounce off the bed: the setter writes
    // ballCushionRestitution.
    cls.AddProtectedProperty(u"BallTableRestitution", &S::GetBallTableRestitution, &S::SetBallTableRestitution,
                             u"коэффициент восстановление при столкновении шар-борт стола");
    cls.AddProtectedProperty(u"TableSpeedConst", &S::GetTableSpeedConst, &S::SetTableSpeedConst, u"roll friction");
    cls.AddProtectedProperty(u"LossRotationConst", &S::GetLossRotationConst, &S::SetLossRotationConst,
                             u"константа потерь при вертикальном вращении");
    cls.AddProtectedProperty(u"MaxKickAccLow", &S::GetMaxKickAccLow, &S::SetMaxKickAccLow,
                             u"максимальное ускорении при ударе (0 - 33%)");
    cls.AddProtectedProperty(u"MaxKickAccMiddle", &S::GetMaxKickAccMiddle, &S::SetMaxKickAccMiddle,
                             u"максимальное ускорении при ударе (33 - 66%)");
    cls.AddProtectedProperty(u"MaxKickAccHigh", &S::GetMaxKickAccHigh, &S::SetMaxKickAccHigh,
                             u"максимальное ускорении при ударе (66 - 100%)");
    cls.AddProtectedProperty(u"SideSpinKickCoef", &S::GetSideSpinKickCoef, &S::SetSideSpinKickCoef,
                             u"корректировка силы удара при боковом спине");
    cls.AddProtectedProperty(u"TopSpinKickCoef", &S::GetTopSpinKickCoef, &S::SetTopSpinKickCoef,
                             u"корректировка силы удара при верхнем спине");
    cls.AddProtectedProperty(u"BottomSpinKickCoef", &S::GetBottomSpinKickCoef, &S::SetBottomSpinKickCoef,
                             u"корректировка силы удара при нижнем спине");
    cls.AddProtectedProperty(u"SideImpulseFromSideSpin", &S::GetSideImpulseFromSideSpin,
                             &S::SetSideImpulseFromSideSpin, u"величина импульса при боковом спине");
    // The curve is replaced as a whole. Its entries stay floats, so unlike the fixed-point
    // constants they can still hold a NaN when they are checked.
    cls.AddProtectedPropertyList(u"SideSpinTable", &S::GetSideSpinTable, &S::SetSideSpinTable,
                                 u"нелинейная модель бокового спина");
    // Truncation shows most here, since a tick is only some tens of raw steps: 0.001 · 65536 =
    // 65.536 is stored as 65 and reads back as about 0.00099.
    cls.AddProtectedProperty(u"TimeTick", &S::GetTimeTick, &S::SetTimeTick, u"длительность тика");
    // These three are bound to the data members themselves, so they are not converted to fixed
    // point, and they have no row in the range table.
    cls.AddPublicProperty(u"bLogKick", &S::bLogKick, u"логировать киск(для отладки)");
    cls.AddPublicProperty(u"fSideHeight", &S::fSideHeight, u"высота бортика для кия");
    cls.AddPublicProperty(u"ShowCueBallTrail", &S::ShowCueBallTrail, u"показывать траекторию битка");
}

namespace {

// One row ties a property name to its getter and inclusive limits. The getters share one
// signature, so a member pointer lets a single loop check them all. The name should match the one
// in DescribeClass, as the fault message shows it.
struct DescribedRange {
    const char16_t* name;
    float (SnookerSolver::*get)() const;
    float low, high;
};

// The ranges a table is played with, wide around the tuned values. The solver is tuned
// for a tick of about a millisecond: much finer ticks lose their 16.16 steps (1e-7 is no
// tick at all, and the balls never come to rest), much coarser ones step over collisions.
const DescribedRange kDescribedRanges[] = {
//    name                         value                                         low      high
    {u"TableLength",               &SnookerSolver::GetTableLength,               0.5f,    10.0f},
    {u"TableWidth",                &SnookerSolver::GetTableWidth,                0.25f,   10.0f},
    {u"BallRadius",                &SnookerSolver::GetBallRadius,                0.005f,  0.1f},
    {u"BallMass",                  &SnookerSolver::GetBallMass,                  0.01f,   10.0f},
    {u"BallBallFrictionConst",     &SnookerSolver::GetBallBallFrictionConst,     0.0f,    10.0f},
    {u"BallTableFrictionConst",    &SnookerSolver::GetBallTableFrictionConst,    0.0f,    10.0f},
    {u"BallCushionFrictionConst",  &SnookerSolver::GetBallCushionFrictionConst,  0.0f,    10.0f},
    {u"BallBallRestitution",       &SnookerSolver::GetBallBallRestitution,       0.0f,    1.0f},
    {u"BallTableRestitution",      &SnookerSolver::GetBallTableRestitution,      0.0f,    1.0f},
    {u"TableSpeedConst",           &SnookerSolver::GetTableSpeedConst,           0.0f,    1000.0f},
    {u"LossRotationConst",         &SnookerSolver::GetLossRotationConst,         0.0f,    1000.0f},
    {u"MaxKickAccLow",             &SnookerSolver::GetMaxKickAccLow,             0.0f,    20000.0f},
    {u"MaxKickAccMiddle",          &SnookerSolver::GetMaxKickAccMiddle,          0.0f,    20000.0f},
    {u"MaxKickAccHigh",            &SnookerSolver::GetMaxKickAccHigh,            0.0f,    20000.0f},
    {u"SideSpinKickCoef",          &SnookerSolver::GetSideSpinKickCoef,          0.0f,    10.0f},
    {u"TopSpinKickCoef",           &SnookerSolver::GetTopSpinKickCoef,           0.0f,    10.0f},
    {u"BottomSpinKickCoef",        &SnookerSolver::GetBottomSpinKickCoef,        0.0f,    10.0f},
    {u"SideImpulseFromSideSpin",   &SnookerSolver::GetSideImpulseFromSideSpin,   0.0f,    10.0f},
    {u"TimeTick",                  &SnookerSolver::GetTimeTick,                  0.0005f, 0.01f},
};
// Limits for each entry of the side-spin table, whose length varies, so its entries can't have
// rows of their own above.
constexpr float kSideSpinLow = 0, kSideSpinHigh = 10;

std::u16string OutOfRange(const std::u16string& name, float value, float low, float high)
{
    return x::FormatString(u"%s = %g is outside %g to %g", name.c_str(), double(value), double(low), double(high));
}

} // namespace

std::u16string SnookerSolver::DescriptionFault() const
{
    for (const DescribedRange& r : kDescribedRanges) {
        // The value has already been truncated by its setter: a tick given as 1e-7 became 0 raw,
        // so it is read and reported as 0.
        const float v = (this->*r.get)();
        if (!(v >= r.low && v <= r.high))
            return OutOfRange(r.name, v, r.low, r.high);
    }
    // Negating the inside test also catches a NaN, which would slip through a plain test for below
    // or above. An empty table has nothing to check and passes.
    for (size_t i = 0; i < sideSpinTable_.size(); ++i)
        if (!(sideSpinTable_[i] >= kSideSpinLow && sideSpinTable_[i] <= kSideSpinHigh))
            return OutOfRange(x::FormatString(u"SideSpinTable[%d]", int(i)), sideSpinTable_[i], kSideSpinLow,
                              kSideSpinHigh);
    // Two balls side by side across the table, or no frame can be set up on it.
    if (GetBallRadius() * 4 > GetTableWidth())
        return x::FormatString(u"BallRadius = %g does not fit a table %g wide", double(GetBallRadius()),
                               double(GetTableWidth()));
    return {};
}

} // namespace g
