// A club-sized scene each frame: 2,000 nodes, 20 cells in a 5 x 4 grid joined by 30
// portals, 300 static and 10 moving box colliders, the camera in a corner cell looking
// down the hall. Update (trees and collision pairs), UpdateVisibility and BuildBatch, on
// one core. Counter: "frames_per_s". Goal: at least 1,000 frames a second.
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoCell.h"
#include "engine/scene/zoPortal.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoVisibleArea.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using V3 = x::Vector3_<float>;

// Five by four cells of 10 units make a hall 50 wide and 40 deep. Neighbouring cells share 3 * 5 +
// 4 * 4 = 31 walls, one more than the 30 portals that Club allows.
constexpr int kColumns = 5;
constexpr int kRows = 4;
constexpr float kSize = 10;

// Writes the fourth row alone, where the row-vector convention keeps the translation; the other
// elements stay as the default constructor leaves them.
x::Matrix4x4 Translate(float x, float y, float z)
{
    x::Matrix4x4 m;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

// Answers false so that the scene treats the ten nodes whose matrices change every frame as
// moving, unlike those with a plain MatrixC.
class Moving : public zo::MatrixC {
public:
    bool IsStatic() const override { return false; }
};

// The position is relative to the parent. Callers may pass a fresh control, which the node then
// holds, and may drop the returned handle, since the parent holds the node.
x::H<zo::Node> Placed(zo::Node* parent, zo::MatrixC* control, const x::Matrix4x4& at, bool collider)
{
    x::H<zo::Node> node(new zo::Node);
    control->SetMatrix(at);
    node->SetControl(control);
    if (collider) {
        x::H<ce::Box> box(new ce::Box);
        // Boxes 0.8 wide stand 0.5 apart on a table, so neighbours overlap by 0.3.
        box->SetHalfSize({0.4f, 0.4f, 0.4f});
        node->SetCollider(box.GetPtr());
    }
    parent->AddChild(node.GetPtr());
    return node;
}

// The count comes to 20 * 50 nodes in cells, 30 * 30 on tables and 10 moving ones, 1,910 in all,
// and 90 plain nodes fill it up to 2,000. The scene's root and the cells' inner nodes are not
// counted.
struct Club {
    x::H<zo::Scene> scene{new zo::Scene};
    // Handles kept so that the frame loop can reach the controls without searching the tree.
    std::vector<x::H<zo::MatrixC>> moving;
    int nodes = 0;

    Club()
    {
        std::vector<zo::Cell*> cells;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                x::H<zo::Cell> cell(new zo::Cell);
                const V3 lo{float(c) * kSize, 0, float(r) * kSize};
                cell->box = {lo, lo + V3{kSize, 4, kSize}};
                cell->boxLoaded = true;
                // 50 nodes a cell in groups of ten.
                for (int g = 0; g < 5; ++g) {
                    // Groups stand at x offsets 0 to 8 in the middle of the cell's depth, and
                    // their leaves rise to 2.4, below the ceiling at 4.
                    x::H<zo::Node> group =
                        Placed(cell->GetInnerNode(), new zo::MatrixC, Translate(lo.x + 2 * float(g), 0, lo.z + 5), false);
                    for (int i = 0; i < 9; ++i)
                        Placed(group.GetPtr(), new zo::MatrixC, Translate(0, float(i) * 0.3f, 0), false);
                    nodes += 10;
                }
                scene->AddCell(cell.GetPtr());
                cells.push_back(cell.GetPtr());
            }
        int portals = 0;
        const auto join = [&](zo::Cell* a, zo::Cell* b, std::vector<V3> points) {
            // The 31st request, between cells 18 and 19 in the last row, is dropped. Cell 19 can
            // still be reached from cell 14.
            if (portals++ >= 30)
                return;
            x::H<zo::Portal> portal(new zo::Portal);
            portal->cell1 = a;
            portal->cell2 = b;
            portal->points = std::move(points);
            a->AddPortal(portal.GetPtr());
            b->AddPortal(portal.GetPtr());
            scene->AddPortal(portal.GetPtr());
        };
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                zo::Cell* here = cells[size_t(r * kColumns + c)];
                const float x0 = float(c) * kSize, z0 = float(r) * kSize;
                // Joining towards the higher row and column alone meets each shared wall once. The
                // doorway is 4 wide and 3 high, centred in the wall, its corners listed in order
                // round the edge.
                if (r + 1 < kRows) {
                    const float z = z0 + kSize;
                    join(here, cells[size_t((r + 1) * kColumns + c)],
                         {{x0 + 3, 0, z}, {x0 + 7, 0, z}, {x0 + 7, 3, z}, {x0 + 3, 3, z}});
                }
                if (c + 1 < kColumns) {
                    const float x = x0 + kSize;
                    join(here, cells[size_t(r * kColumns + c + 1)],
                         {{x, 0, z0 + 3}, {x, 0, z0 + 7}, {x, 3, z0 + 7}, {x, 3, z0 + 3}});
                }
            }
        // 300 static colliders on the tables, 10 moving ones among them, the rest plain.
        zo::Node* root = scene->GetRoot();
        // Tables hang from the scene's root, not from a cell: ten along x, 5 apart, in three lines
        // at z 0, 12 and 24.
        for (int t = 0; t < 30; ++t) {
            x::H<zo::Node> table =
                Placed(root, new zo::MatrixC, Translate(float(t % 10) * 5, 0, float(t / 10) * 12), false);
            for (int i = 0; i < 10; ++i)
                Placed(table.GetPtr(), new zo::MatrixC, Translate(float(i) * 0.5f, 1, 0), true);
            for (int i = 0; i < 19; ++i)
                Placed(table.GetPtr(), new zo::MatrixC, Translate(float(i) * 0.2f, 2, 0), false);
            nodes += 30;
        }
        for (int m = 0; m < 10; ++m) {
            x::H<zo::MatrixC> control(new Moving);
            Placed(root, control.GetPtr(), Translate(float(m) * 5, 1, 0), true);
            moving.push_back(control);
            ++nodes;
        }
        while (nodes < 2000) {
            Placed(root, new zo::MatrixC, Translate(float(nodes % 50), 3, float(nodes / 50)), false);
            ++nodes;
        }
    }
};

void BM_ClubFrame(benchmark::State& state)
{
    // The current camera is global, so it is set before the scene's passes and cleared at the end.
    zo::Camera::current = new zo::Camera;
    x::Matrix4x4 view;
    // The eye is in cell 0 at x = 5, in line with the doorways from x 3 to 7, so the view passes
    // through all four rows.
    view.SetLookAt({5, 1.5f, 1}, {5, 1.5f, 30}, {0, 1, 0});
    zo::Camera::current->SetView(view);
    Club club;
    int frame = 0;
    for (auto _ : state) {
        // Each box sways one unit to either side of a table's first collider, about 126 frames a
        // cycle, and so keeps meeting static boxes. The matrices must change before Update to
        // count in the same frame.
        for (size_t i = 0; i < club.moving.size(); ++i)
            club.moving[i]->SetMatrix(Translate(float(i) * 5 + std::sin(float(frame) * 0.05f), 1, 0));
        club.scene->Update();
        club.scene->UpdateVisibility(false);
        club.scene->BuildBatch();
        ++frame;
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Read after the loop, so this is the state the last frame left, not a mean.
    state.counters["cells_seen"] = double(club.scene->GetVisibleArea().GetCells().size());
    state.counters["pair_tests"] = double(zo::CollisionWorld::testCount);
    state.counters["nodes"] = double(club.nodes);
    zo::Camera::current = nullptr;
}

} // namespace

// At the goal of 1,000 frames a second, the time shown is at most 1,000 microseconds.
BENCHMARK(BM_ClubFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
