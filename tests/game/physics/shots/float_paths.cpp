// Prints the results of the solver's floating-point steps over dense sweeps of their
// inputs, as bit patterns: the side-spin curve at every side offset of a few tables, the
// parameters and points of several fall paths, and one tick of the fall into a pocket
// from many states. Whole shots touch these steps at only a few inputs, so a fused
// multiply-add (or any other change of rounding) in them can slip past the shot hashes;
// here it changes lines. With a file name it compares its lines with the file's (exit
// code 1 on a difference); "physics_float_paths > float_paths.txt" records them anew.
#include "tests/support/PhysicsTable.h"

#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// FNV-1a over the values' bits, so that a block of a sweep prints as one line.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    void Add(uint32_t bits)
    {
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    void Add(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Add(bits);
    }
    void Add(g::Fixed v) { Add(static_cast<uint32_t>(v.raw)); }
    void Add(const g::FixedVector& v)
    {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
};

void Line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(std::string& out, const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

// Every side offset from below zero to beyond one radius (where the curve saturates),
// one line per 4096 offsets.
void SideSpinCurves(std::string& out)
{
    const std::vector<std::vector<float>> tables = {
        {0.3f, 0.55f, 0.75f, 0.9f},   // the test table's
        {1.0f},
        {0.1f, 0.37f, 0.52f, 0.61f, 0.66f, 0.79f, 0.83f, 0.97f, 1.13f, 1.2f, 1.21f},
        {0.9f, 0.7f, 0.45f, 0.2f, 0.05f, 0.01f, 0.33f},
    };
    for (size_t t = 0; t < tables.size(); ++t) {
        for (int32_t from = -4096; from < 45056; from += 4096) {
            Hash hash;
            for (int32_t sigma = from; sigma < from + 4096; ++sigma)
                hash.Add(g::SnookerSolver::SideSpinFactor(tables[t], sigma));
            Line(out, "side spin table %zu offsets %6d..: %016" PRIx64 "\n", t, from, hash.h);
        }
    }
}

// Fall paths of several shapes: their parameters, and points at many parameters from
// before the start to beyond the end.
std::vector<std::vector<zo::Spline::Point>> FallPaths()
{
    std::vector<std::vector<zo::Spline::Point>> paths = {
        {{0.905f, -0.05f, 1.79f}, {0.905f, -0.12f, 1.79f}, {1.005f, -0.18f, 1.79f}, {1.205f, -0.22f, 1.79f}},
        {{-0.935f, -0.05f, 0.0f}, {-0.935f, -0.12f, 0.0f}, {-1.035f, -0.18f, 0.0f}, {-1.235f, -0.22f, 0.0f}},
    };
    // A spiral chute and a long sagging net, sampled finely.
    std::vector<zo::Spline::Point> spiral, net;
    for (int i = 0; i < 40; ++i) {
        const float a = 0.37f * static_cast<float>(i);
        spiral.push_back({0.9f + 0.031f * std::cos(a), -0.05f - 0.0043f * static_cast<float>(i), -1.8f + 0.027f * std::sin(a)});
        const float u = static_cast<float>(i) / 39.0f;
        net.push_back({-0.9f + 0.41f * u, -0.05f - 0.17f * u * (1.3f - u), 1.77f + 0.013f * u * u});
    }
    paths.push_back(spiral);
    paths.push_back(net);
    return paths;
}

void FallPathPoints(std::string& out)
{
    const std::vector<std::vector<zo::Spline::Point>> paths = FallPaths();
    for (size_t n = 0; n < paths.size(); ++n) {
        const x::H<zo::Spline> path = test::MakeSpline(paths[n]);
        Hash parameters;
        for (float p : path->GetParameters())
            parameters.Add(p);
        parameters.Add(path->m_fLength);
        Line(out, "fall path %zu parameters: %016" PRIx64 "\n", n, parameters.h);
        const float length = path->m_fLength;
        for (int block = 0; block < 8; ++block) {
            Hash points;
            for (int i = 0; i < 1000; ++i) {
                const float t = (static_cast<float>(block * 1000 + i) / 7000.0f - 0.07f) * length;
                const zo::Spline::Point at = path->GetPoint(t);
                points.Add(at.x);
                points.Add(at.y);
                points.Add(at.z);
            }
            Line(out, "fall path %zu points %d: %016" PRIx64 "\n", n, block, points.h);
        }
    }
}

// One tick of the fall from many states: over the lip (the cubic towards the path's
// start) at many speeds, directions, starts and times, and down the path at many
// parameters and speeds, into every pocket of the table.
void FallStates(std::string& out)
{
    g::SnookerSolver solver;
    test::SetUpTable(solver);
    const float at[3] = {0.0f, 0.0f, 0.0f};
    solver.AddBall(at);
    g::SnookerSolver::Ball& b = *solver.GetBall(0);
    const g::Fixed dt = solver.GetTimeTickFixed();
    for (int pocket = 0; pocket < solver.GetPocketCount(); ++pocket) {
        g::FixedVector centre;
        g::Fixed capture, outer;
        std::vector<g::FixedVector> left, right;
        x::H<zo::Spline> path;
        solver.GetPocket(pocket, centre, capture, outer, left, right, path);
        Hash lip, down;
        for (int i = 0; i < 6000; ++i) {
            // Over the lip.
            const float angle = 0.0137f * static_cast<float>(i);
            const float speed = 0.02f + 0.00071f * static_cast<float>(i % 997);
            solver.GetPocketRecord(pocket)->ballsInside = i % 3;
            b.pocket = pocket;
            b.moving = true;
            b.fallStart[0] = g::FixedToFloat(centre.x) + 0.03f * std::cos(angle);
            b.fallStart[1] = 0.0175f + 0.00001f * static_cast<float>(i % 13);
            b.fallStart[2] = g::FixedToFloat(centre.z) + 0.03f * std::sin(angle);
            b.fallTime = 0.0003f * static_cast<float>(i % 211);
            b.position = {g::FloatToFixed(b.fallStart[0]), g::FloatToFixed(b.fallStart[1]), g::FloatToFixed(b.fallStart[2])};
            b.velocity = {g::FloatToFixed(speed * std::cos(angle)), g::FloatToFixed(-0.01f * static_cast<float>(i % 7)),
                          g::FloatToFixed(speed * std::sin(angle))};
            solver.FallIntoPocket(b, dt);
            lip.Add(b.position);
            lip.Add(b.velocity);
            lip.Add(b.fallStart[0]);
            lip.Add(b.fallTime);

            // Down the path.
            b.pocket = pocket;
            b.moving = true;
            b.fallStart[0] = path->m_fLength * (static_cast<float>(i) / 6000.0f) * 1.1f;
            b.position = {centre.x, g::FloatToFixed(-0.05f - 0.00002f * static_cast<float>(i)), centre.z};
            b.velocity = {0, g::FloatToFixed(-0.05f - 0.0009f * static_cast<float>(i % 1409)), 0};
            solver.FallIntoPocket(b, dt);
            down.Add(b.position);
            down.Add(b.velocity);
            down.Add(b.fallStart[0]);
            down.Add(static_cast<uint32_t>(b.moving));
        }
        Line(out, "fall into pocket %d over the lip: %016" PRIx64 "\n", pocket, lip.h);
        Line(out, "fall into pocket %d down the path: %016" PRIx64 "\n", pocket, down.h);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    SideSpinCurves(out);
    FallPathPoints(out);
    FallStates(out);
    std::fputs(out.c_str(), stdout);
    if (argc < 2)
        return 0;
    std::ifstream file(argv[1]);
    std::stringstream expected;
    expected << file.rdbuf();
    if (expected.str() == out)
        return 0;
    std::fprintf(stderr, "the float steps differ from those recorded in %s:\n%s", argv[1], expected.str().c_str());
    return 1;
}
