/*
 * Runs ce::Intersect on moving boxes and meshes, on swept segments and on plain lines, and checks
 * what is left in the records. For moving objects info.time is the window on entry; a hit that
 * needs resolving lowers it to the contact time and stores the pair, so one info passed through
 * several pairs ends with the earliest hit. GetInfo then reads that record to give the normals.
 * Hits that need no resolving are listed and leave the window as it was. The global ce::statistics
 * counts the tests done and is set only where a test needs it.
 */
#include "base/xException.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/collision/ceContact.h"
#include "engine/scene/collision/ceIntersect.h"
#include "engine/scene/collision/ceStatistics.h"
#include "tests/engine/scene/collision/CollisionFixtures.h"
#include "tests/support/RecordingDebugPanel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using coltest::MakeBox;
using coltest::MakeMesh;
using coltest::V3;

// Overwrites the time taken from zo::FrameTime, so that a test does not depend on the frame.
ce::IntersectInfo Window(float time)
{
    ce::IntersectInfo info;
    info.time = time;
    return info;
}

// Catches x::Exception alone; another type would go through to gtest and fail the test. The text
// for no exception differs from the expected ones, so a call that returns quietly is noticed.
std::u16string ThrownText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const x::Exception& e) {
        return e.GetText();
    }
    return u"(nothing thrown)";
}

TEST(IntersectInfo, StartsEmptyAtTheFrameTime)
{
    const float saved = zo::FrameTime;
    zo::FrameTime = 0.25f;
    const ce::IntersectInfo info;
    // Put back before the checks: the constructor has read the value by now, and the global is
    // shared with other tests.
    zo::FrameTime = saved;
    EXPECT_TRUE(info.objectsA.empty() && info.objectsB.empty() && info.times.empty());
    EXPECT_FALSE(info.objectA);
    EXPECT_FALSE(info.objectB);
    // Zero is a valid triangle and axis, so -1 stands for none.
    EXPECT_EQ(info.triangleA, -1);
    EXPECT_EQ(info.triangleB, -1);
    EXPECT_EQ(info.axis, -1);
    EXPECT_EQ(info.time, 0.25f);
}

TEST(IntersectBoxBox, ContactTimesOfMovingBoxes)
{
    constexpr float kTurn = 0.78539816f;
    // Times are gap over closing speed: faces at 1 and 5 - 1 = 4 leave 3, which takes 3 at speed 1
    // and 1 at speed 2 + 1. Turned by 45 degrees, B reaches sqrt(2) towards A, so the gap is 5 - 1
    // - 1.41421 = 2.58579. The box passing beside stays 3 away in y, more than the two half sizes
    // together.
    struct Case {
        const char* name;
        V3 centreB, anglesB, velocityA, velocityB;
        float window;
        bool hit;
        float time;
    } cases[] = {
        {"closing at 1 over a gap of 3", {5, 0, 0}, {}, {1, 0, 0}, {}, 10, true, 3},
        {"both moving", {5, 0, 0}, {}, {2, 0, 0}, {-1, 0, 0}, 10, true, 1},
        {"turned: its corner leads", {5, 0, 0}, {0, 0, kTurn}, {1, 0, 0}, {}, 10, true, 3 - 1.41421356f + 1},
        {"diagonal approach", {5, 5, 0}, {}, {1, 1, 0}, {}, 10, true, 3},
        {"touching at 0.00005 reports 0", {2.00005f, 0, 0}, {}, {1, 0, 0}, {}, 10, true, 0},
        {"overlapping at rest", {1, 0.5f, 0}, {}, {}, {}, 10, true, 0},
        {"contact past the window", {5, 0, 0}, {}, {1, 0, 0}, {}, 2.5f, false, 0},
        {"moving apart", {5, 0, 0}, {}, {-1, 0, 0}, {}, 10, false, 0},
        {"passing beside", {5, 3, 0}, {}, {1, 0, 0}, {}, 10, false, 0},
    };
    for (const Case& c : cases) {
        const auto a = MakeBox({0, 0, 0}, {1, 1, 1});
        const auto b = MakeBox(c.centreB, {1, 1, 1}, c.anglesB);
        a->velocity = c.velocityA;
        b->velocity = c.velocityB;
        ce::IntersectInfo info = Window(c.window);
        EXPECT_EQ(ce::Intersect(a.GetPtr(), b.GetPtr(), &info), c.hit) << c.name;
        if (!c.hit) {
            // A miss must leave the record and the window alone, because the same info may be
            // carried on to further pairs.
            EXPECT_FALSE(info.objectA) << c.name;
            EXPECT_EQ(info.time, c.window) << c.name;
            continue;
        }
        EXPECT_NEAR(info.time, c.time, 1e-4) << c.name;
        EXPECT_EQ(info.objectA.GetPtr(), a.GetPtr()) << c.name;
        EXPECT_EQ(info.objectB.GetPtr(), b.GetPtr()) << c.name;
        EXPECT_EQ(info.triangleA, 0) << c.name;
        EXPECT_EQ(info.triangleB, 0) << c.name;
        EXPECT_GE(info.axis, 0) << c.name;
        // Three axes of each box and nine cross products make 15.
        EXPECT_LE(info.axis, 14) << c.name;
        EXPECT_TRUE(info.objectsA.empty()) << c.name;
    }
}

TEST(IntersectBoxBox, AHitNarrowsTheWindowAndGetInfoSeparates)
{
    const auto a = MakeBox({0, 0, 0}, {1, 1, 1});
    a->velocity = {1, 0, 0};
    const auto near = MakeBox({5, 0, 0}, {1, 1, 1});
    const auto nearer = MakeBox({3, 0, 0}, {1, 1, 1});
    const auto far = MakeBox({7, 0, 0}, {1, 1, 1});
    // One info serves three boxes that would be hit at 3, 5 and 1 if tested alone. After the first
    // the window is 3, so far is refused although 5 lies within the original 10, and nearer then
    // takes the record over.
    ce::IntersectInfo info = Window(10);
    ASSERT_TRUE(ce::Intersect(a.GetPtr(), near.GetPtr(), &info));
    EXPECT_NEAR(info.time, 3, 1e-5);
    EXPECT_EQ(info.axis, 0);
    EXPECT_FALSE(ce::Intersect(a.GetPtr(), far.GetPtr(), &info)) << "later than the hit kept";
    EXPECT_EQ(info.objectB.GetPtr(), near.GetPtr());
    ASSERT_TRUE(ce::Intersect(a.GetPtr(), nearer.GetPtr(), &info));
    EXPECT_NEAR(info.time, 1, 1e-5);
    EXPECT_EQ(info.objectB.GetPtr(), nearer.GetPtr());
    ce::ContactInfo contact;
    ASSERT_TRUE(ce::GetInfo(&info, &contact));
    EXPECT_NEAR(contact.normalA.x, -1, 1e-6) << "A is pushed back, away from B";
    EXPECT_NEAR(contact.normalB.x, 1, 1e-6);
}

TEST(IntersectInfo, AHitWithoutResolveIsOnlyListed)
{
    const auto a = MakeBox({0, 0, 0}, {1, 1, 1});
    const auto b = MakeBox({5, 0, 0}, {1, 1, 1});
    const auto mesh = MakeMesh({{{{4, -2, -2}, {4, 2, -2}, {4, 0, 2}}}}, true);
    a->velocity = {1, 0, 0};
    // One object of the pair without needResolve is enough to have the hit listed instead of
    // stored.
    b->needResolve = false;
    mesh->needResolve = false;
    ce::IntersectInfo info = Window(10);
    EXPECT_TRUE(ce::Intersect(a.GetPtr(), b.GetPtr(), &info));
    // The first hit did not narrow the window, so this one, also at 3, is still found. The lists
    // keep the order of the arguments, here the mesh first.
    EXPECT_TRUE(ce::Intersect(mesh.GetPtr(), a.GetPtr(), &info));
    ASSERT_EQ(info.times.size(), 2u);
    EXPECT_NEAR(info.times[0], 3, 1e-5);
    EXPECT_NEAR(info.times[1], 3, 1e-5);
    EXPECT_EQ(info.objectsA[0].GetPtr(), a.GetPtr());
    EXPECT_EQ(info.objectsB[0].GetPtr(), b.GetPtr());
    EXPECT_EQ(info.objectsA[1].GetPtr(), mesh.GetPtr());
    EXPECT_EQ(info.objectsB[1].GetPtr(), a.GetPtr());
    EXPECT_FALSE(info.objectA);
    EXPECT_EQ(info.time, 10);
    ce::ContactInfo contact;
    EXPECT_FALSE(ce::GetInfo(&info, &contact));
}

TEST(IntersectMeshBox, StoresTheTriangleOnTheMeshSideAndNormalsInWorldSpace)
{
    // A floor of two triangles at local y = 0, the mesh moved up to y = 10; the box
    // falls onto the second triangle.
    const auto mesh = MakeMesh({{{{-4, 0, -4}, {-4, 0, 4}, {0, 0, 0}}}, {{{2, 0, -2}, {2, 0, 2}, {6, 0, 0}}}}, true, {0, 10, 0});
    // The bottom of the box is at 12 - 1 = 11 and the floor at 10, so at speed 2 contact comes
    // after 0.5, within the window of 1.
    const auto box = MakeBox({3, 12, 0}, {0.5f, 1, 0.5f});
    box->velocity = {0, -2, 0};
    for (const bool boxFirst : {false, true}) {
        ce::IntersectInfo info = Window(1);
        ASSERT_TRUE(boxFirst ? ce::Intersect(box.GetPtr(), mesh.GetPtr(), &info)
                             : ce::Intersect(mesh.GetPtr(), box.GetPtr(), &info));
        EXPECT_NEAR(info.time, 0.5f, 1e-5);
        const int32_t triangle = boxFirst ? info.triangleB : info.triangleA;
        ASSERT_GE(triangle, 0);
        // The triangle is known by its corner at x = 6 and not by its index, which holds even if
        // building the tree reorders the triangles.
        EXPECT_NEAR(mesh->triangles[size_t(triangle)].vertex[2].x, 6, 1e-6) << "the triangle under the box";
        EXPECT_EQ(boxFirst ? info.triangleA : info.triangleB, 0);
        ce::ContactInfo contact;
        ASSERT_TRUE(ce::GetInfo(&info, &contact));
        // normalA points from B towards A.
        EXPECT_NEAR(contact.normalA.y, boxFirst ? 1 : -1, 1e-6) << boxFirst;
        EXPECT_NEAR(contact.normalB.y, boxFirst ? -1 : 1, 1e-6) << boxFirst;
    }
}

TEST(Intersect, NullsMissesAndUnsupportedKinds)
{
    const auto box = MakeBox({0, 0, 0}, {1, 1, 1});
    x::H<ce::Object> plain(new ce::Object);
    // The bounds are written after the refresh, which could otherwise replace them.
    plain->UpdateData();
    plain->aabb = {{-1, -1, -1}, {1, 1, 1}};
    x::H<ce::Object> farPlain(new ce::Object);
    farPlain->UpdateData();
    farPlain->aabb = {{50, 50, 50}, {51, 51, 51}};
    ce::IntersectInfo info = Window(1);
    ce::Segment segment;
    segment.start = {-5, 0, 0};
    segment.end = {5, 0, 0};
    segment.Update();
    const ce::LineSegment line{{-5, 0, 0}, {5, 0, 0}};

    EXPECT_FALSE(ce::Intersect(nullptr, box.GetPtr(), &info));
    EXPECT_FALSE(ce::Intersect(box.GetPtr(), nullptr, &info));
    EXPECT_FALSE(ce::Intersect(box.GetPtr(), box.GetPtr(), nullptr));
    EXPECT_FALSE(ce::Intersect(segment, nullptr, nullptr));
    EXPECT_FALSE(ce::Intersect(line, nullptr));
    EXPECT_FALSE(ce::GetInfo(nullptr, nullptr));

    const std::u16string intersect = u"ce::Intersect(): unsupported object type";
    // The plain object has the same bounds as the box, so the pair passes the bounds test and
    // reaches the choice by kind, which throws.
    EXPECT_EQ(ThrownText([&] { ce::Intersect(box.GetPtr(), plain.GetPtr(), &info); }), intersect);
    EXPECT_EQ(ThrownText([&] { ce::Intersect(plain.GetPtr(), box.GetPtr(), &info); }), intersect);
    EXPECT_EQ(ThrownText([&] { ce::Intersect(segment, plain.GetPtr(), nullptr); }), intersect);
    EXPECT_EQ(ThrownText([&] { ce::Intersect(line, plain.GetPtr()); }), intersect);
    // The bounds come first: a plain object out of reach is a quiet miss.
    EXPECT_FALSE(ce::Intersect(box.GetPtr(), farPlain.GetPtr(), &info));
    EXPECT_FALSE(ce::Intersect(segment, farPlain.GetPtr(), nullptr));
    EXPECT_FALSE(ce::Intersect(line, farPlain.GetPtr()));

    // Filled by hand, as Intersect throws for such a pair before it could store it.
    ce::IntersectInfo stored;
    stored.objectA = box;
    stored.objectB = plain;
    ce::ContactInfo contact;
    EXPECT_EQ(ThrownText([&] { ce::GetInfo(&stored, &contact); }), u"ce::GetInfo(): unsupported object type");
}

TEST(IntersectSegment, CastsAgainstBoxesAndMeshesWithAndWithoutTrees)
{
    std::vector<ce::LocalTriangle> floor;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            // Heights step between 0 and 0.3: cell i = 1, j = 2 gives 5 % 4 = 1 and so 0.1. With
            // two triangles per cell the floor has 128.
            const float x = float(i), z = float(j), y = 0.1f * float((i * 3 + j) % 4);
            floor.push_back({{{x, y, z}, {x, y, z + 1}, {x + 1, y, z}}});
            floor.push_back({{{x + 1, y, z}, {x, y, z + 1}, {x + 1, y, z + 1}}});
        }
    const auto withTree = MakeMesh(floor, true);
    const auto without = MakeMesh(floor, false);
    coltest::Shapes shapes;
    int hits = 0;
    for (int n = 0; n < 60; ++n) {
        ce::Segment s;
        s.radius = 0.25f;
        s.start = {shapes.Uniform(-1, 9), 3, shapes.Uniform(-1, 9)};
        s.end = s.start + V3{shapes.Uniform(-2, 2), -4, shapes.Uniform(-2, 2)};
        s.Update();
        // A hit shortens the segment in place, so each mesh needs its own copy. The mesh without a
        // tree serves as the reference for the one with it.
        ce::Segment t = s;
        x::H<ce::Object> hitTree, hitLoop;
        const bool a = ce::Intersect(s, withTree.GetPtr(), &hitTree);
        const bool b = ce::Intersect(t, without.GetPtr(), &hitLoop);
        ASSERT_EQ(a, b) << n;
        hits += a;
        if (!a)
            continue;
        EXPECT_EQ(hitTree.GetPtr(), withTree.GetPtr());
        EXPECT_EQ(hitLoop.GetPtr(), without.GetPtr());
        EXPECT_NEAR(s.end.y, t.end.y, 1e-4) << n;
        EXPECT_NEAR(s.length, t.length, 1e-4) << n;
        EXPECT_GT(s.end.y, 0) << "the sphere stops before it passes the floor";
    }
    // With few hits the two meshes would agree mostly by missing, and the comparison would show
    // little.
    EXPECT_GT(hits, 30);

    const auto box = MakeBox({0, 0, 0}, {1, 1, 1});
    ce::Segment s;
    s.start = {-5, 0, 0};
    s.end = {5, 0, 0};
    s.Update();
    x::H<ce::Object> hit;
    ASSERT_TRUE(ce::Intersect(s, box.GetPtr(), &hit));
    EXPECT_NEAR(s.end.x, -1, 1e-5);
    EXPECT_EQ(hit.GetPtr(), box.GetPtr());
    EXPECT_TRUE(ce::Intersect(ce::LineSegment{{-5, 0, 0}, {5, 0, 0}}, box.GetPtr()));
    EXPECT_TRUE(ce::Intersect(ce::LineSegment{{2.5f, 5, 2.5f}, {2.5f, -5, 2.5f}}, without.GetPtr()));
    // This line ends at y = 1, above the highest step of 0.3.
    EXPECT_FALSE(ce::Intersect(ce::LineSegment{{2.5f, 5, 2.5f}, {2.5f, 1, 2.5f}}, without.GetPtr()));

    // A segment that misses the bounds is turned away before any test.
    ce::statistics = new ce::Statistics;
    ce::Segment away;
    away.start = {50, 3, 50};
    away.end = {50, -3, 50};
    away.Update();
    EXPECT_FALSE(ce::Intersect(away, without.GetPtr(), nullptr));
    EXPECT_FALSE(ce::Intersect(ce::LineSegment{away.start, away.end}, without.GetPtr()));
    EXPECT_FALSE(ce::Intersect(ce::LineSegment{away.start, away.end}, box.GetPtr()));
    EXPECT_EQ(ce::statistics->segTriTests + ce::statistics->segBoxTests, 0);
    // Set back to null so that the tests after this one run without counters.
    ce::statistics = nullptr;
}

TEST(Statistics, ResetAndPrintToThePanel)
{
    ce::statistics = new ce::Statistics;
    ce::statistics->Print();   // no panel: nothing to write to, nothing happens
    const auto a = MakeBox({0, 0, 0}, {1, 1, 1});
    // At 1 and 1.5 the bounds overlap; at 9 a gap of 7 remains and nothing moves, so that pair is
    // turned away before it is counted, which leaves boxBoxTests at 2.
    for (float x : {1.0f, 1.5f, 9.0f}) {
        const auto b = MakeBox({x, 0, 0}, {1, 1, 1});
        ce::IntersectInfo info = Window(1);
        ce::Intersect(a.GetPtr(), b.GetPtr(), &info);
    }
    // The values differ from each other so that a label printed with the wrong counter shows.
    ce::statistics->triTriTests = 4;
    ce::statistics->triBoxTests = 5;
    ce::statistics->segBoxTests = 6;
    ce::statistics->segTriTests = 7;
    {
        // The panel receives the text while it is in scope; the Print above ran before it existed.
        test::RecordingDebugPanel panel;
        ce::statistics->Print();
        const std::vector<std::u16string> expected = {u"triTriTests=4", u"triBoxTests=5", u"boxBoxTests=2",
                                                      u"segBoxTests=6", u"segTriTests=7"};
        EXPECT_EQ(panel.texts, expected) << "the far box never reached the sweep";
        panel.Clear();
        ce::statistics->Reset();
        ce::statistics->Print();
        ASSERT_EQ(panel.texts.size(), 5u);
        for (const std::u16string& line : panel.texts)
            EXPECT_EQ(line.back(), u'0');
    }
    ce::statistics = nullptr;
}

} // namespace
