// The game server's table against the one the game builds from the generated data: the
// physics block the server sends at every login holds what the game's own solver holds,
// so a client's solver is the server's before the block arrives and after.
#include "tests/tools/datagen/DataRootFixture.h"
#include "tests/tools/datagen/GameTable.h"
#include "tools/gameserver/table_solver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ServerTable = datatest::DataEngine<datatest::DataDevice::Recording>;

enum class Inertia : bool { Compared, Left };

// The first difference of two blocks, named; empty when they are the same bit for bit.
std::string BlockDifference(const g::PhysSyncData& a, const g::PhysSyncData& b, Inertia inertia = Inertia::Compared)
{
    for (int i = 0; i < g::SnookerConstants::kCount; ++i)
        if ((a.constants.*g::SnookerConstants::kOrder[i]).raw != (b.constants.*g::SnookerConstants::kOrder[i]).raw)
            return "constant " + std::to_string(i);
    if (a.sideSpinTable != b.sideSpinTable)
        return "side-spin table";
    if (a.timeTick.raw != b.timeTick.raw)
        return "tick";
    if (inertia == Inertia::Compared && a.inertiaFactor.raw != b.inertiaFactor.raw)
        return "inertia";
    if (a.pockets.size() != b.pockets.size())
        return "pocket count";
    for (size_t i = 0; i < a.pockets.size(); ++i) {
        const g::PhysSyncPocket& p = a.pockets[i];
        const g::PhysSyncPocket& q = b.pockets[i];
        const std::string pocket = "pocket " + std::to_string(i) + ": ";
        if (!(p.position == q.position) || p.captureRadius.raw != q.captureRadius.raw ||
            p.outerRadius.raw != q.outerRadius.raw)
            return pocket + "place or radii";
        if (p.leftJaw != q.leftJaw || p.rightJaw != q.rightJaw)
            return pocket + "jaws";
        for (int s = 0; s < 3; ++s) {
            if (!p.shapes[s] || !q.shapes[s])
                return pocket + "shape " + std::to_string(s) + " missing";
            if (p.shapes[s]->GetPoints() != q.shapes[s]->GetPoints() ||
                p.shapes[s]->m_fEpsilon != q.shapes[s]->m_fEpsilon || p.shapes[s]->m_fLength != q.shapes[s]->m_fLength)
                return pocket + "shape " + std::to_string(s);
        }
    }
    return {};
}

TEST_F(ServerTable, TheServersBlockEqualsTheSolverTheGameBuildsFromItsData)
{
    datatest::GameTable game;
    game.Load();
    ASSERT_TRUE(game.table);
    ASSERT_TRUE(game.table->solver);
    x::H<g::SnookerSolver> server(new g::SnookerSolver);
    gs::BuildTableSolver(*server);
    const g::PhysSyncData block = gs::PhysSyncOf(*server);
    ASSERT_EQ(block.pockets.size(), 6u);
    // The inertia factor is rounded with the shared generator when the radius is read,
    // from whatever state the game's loading left it in: the block carries it for that.
    EXPECT_EQ(BlockDifference(block, gs::PhysSyncOf(*game.table->solver), Inertia::Left), "");

    // A client takes the block over; its solver holds the same afterwards.
    ASSERT_TRUE(game.table->solver->ApplyPhysSync(block));
    EXPECT_EQ(BlockDifference(block, gs::PhysSyncOf(*game.table->solver)), "");
}

} // namespace
