#include "base/xClassBuilder.h"
#include "game/physics/snooker_solver.h"

namespace g {

void SnookerSolver::DescribeClass(x::StdClass& cls)
{
    using S = SnookerSolver;
    cls.Register(u"SnookerSolver", &x::NewObject<SnookerSolver>);
    cls.AddProtectedProperty(u"TableLength", &S::GetTableLength, &S::SetTableLength, u"длина стола, вдоль оси Z");
    cls.AddProtectedProperty(u"TableWidth", &S::GetTableWidth, &S::SetTableWidth, u"ширина стола, вдоль оси X");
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
    cls.AddProtectedPropertyList(u"SideSpinTable", &S::GetSideSpinTable, &S::SetSideSpinTable,
                                 u"нелинейная модель бокового спина");
    cls.AddProtectedProperty(u"TimeTick", &S::GetTimeTick, &S::SetTimeTick, u"длительность тика");
    cls.AddPublicProperty(u"bLogKick", &S::bLogKick, u"логировать киск(для отладки)");
    cls.AddPublicProperty(u"fSideHeight", &S::fSideHeight, u"высота бортика для кия");
    cls.AddPublicProperty(u"ShowCueBallTrail", &S::ShowCueBallTrail, u"показывать траекторию битка");
}

} // namespace g
