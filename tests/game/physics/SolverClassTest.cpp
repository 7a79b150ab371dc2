// The solver as the table's data file sees it: a registered class whose properties are
// the file's attribute names.
#include "base/xManipulator.h"
#include "base/xReflection.h"
#include "base/xml/xXmlDocument.h"
#include "game/physics/snooker_solver.h"

#include <gtest/gtest.h>

namespace {

using g::SnookerSolver;

x::H<SnookerSolver> MakeSolver()
{
    x::H<x::ManipulatedObject> object = x::ClassRegistry::Instance().CreateObject(u"SnookerSolver");
    return x::H<SnookerSolver>(x::DynamicCast<SnookerSolver>(object.GetPtr()));
}

TEST(SolverClass, PropertiesInTheirOrder)
{
    const char16_t* const names[] = {
        u"TableLength", u"TableWidth", u"BallRadius", u"BallMass", u"BallBallFrictionConst",
        u"BallTableFrictionConst", u"BallCushionFrictionConst", u"BallBallRestitution",
        u"BallTableRestitution", u"TableSpeedConst", u"LossRotationConst", u"MaxKickAccLow",
        u"MaxKickAccMiddle", u"MaxKickAccHigh", u"SideSpinKickCoef", u"TopSpinKickCoef",
        u"BottomSpinKickCoef", u"SideImpulseFromSideSpin", u"SideSpinTable", u"TimeTick",
        u"bLogKick", u"fSideHeight", u"ShowCueBallTrail"};
    x::StdClass* cls = SnookerSolver::GetStaticClass();
    ASSERT_EQ(cls->GetName(), u"SnookerSolver");
    ASSERT_EQ(cls->GetPropertyCount(), static_cast<int32_t>(std::size(names)));
    for (int32_t i = 0; i < cls->GetPropertyCount(); ++i)
        EXPECT_EQ(cls->GetProperty(i)->GetName(), names[i]) << i;
    EXPECT_EQ(cls->FindProperty(u"TableSpeedConst")->GetDescription(), u"roll friction");
    ASSERT_TRUE(MakeSolver());
}

// The data file's attributes land in the fixed-point constants: truncated toward zero,
// the table's length and width kept as halves.
TEST(SolverClass, DataFileAttributesSetTheConstants)
{
    x::H<SnookerSolver> solver = MakeSolver();
    ASSERT_TRUE(solver);
    x::xml::Document document;
    document.Parse(u"<SnookerSolver TableLength=\"3.5\" BallRadius=\"0.0262\" BallTableRestitution=\"0.75\""
                   u" SideSpinTable=\"0.5 1 1.5\" TimeTick=\"0.001\" bLogKick=\"1\"/>");
    solver->LoadFromTag(document.root);

    const g::SnookerConstants& c = solver->GetConstants();
    EXPECT_EQ(c.halfTableLength.raw, 114688);             // 3.5·65536 = 229376, halved
    EXPECT_EQ(c.ballRadius.raw, 1717);                    // 0.0262·65536 = 1717.04…
    EXPECT_EQ(c.ballCushionRestitution.raw, 49152);
    EXPECT_EQ(c.ballBallRestitution.raw, 58982);          // untouched
    EXPECT_EQ(solver->GetSideSpinTable(), (std::vector<float>{0.5f, 1.0f, 1.5f}));
    EXPECT_FLOAT_EQ(solver->GetTableLength(), 3.5f);
    EXPECT_EQ(solver->bLogKick, true);

    // An odd raw length loses its last bit to the halving, as the getter shows.
    x::Property length = solver->GetManipulator().FindProperty(u"TableLength");
    length.SetText(u"0.0000457763671875");   // 3 / 65536
    EXPECT_EQ(c.halfTableLength.raw, 1);
    EXPECT_FLOAT_EQ(solver->GetTableLength(), 2.0f / 65536);
}

} // namespace
