#include "engine/anim/zoSplineCurve.h"

#include "engine/scene/sff/zoDebugPanel.h"
#include "script/console/zoConsoleValues.h"

#include <list>
#include <vector>

namespace zo {

namespace {

using V3 = x::Vector3_<float>;

// Halvings of one segment: 2^24 parts of a path are far below a float's resolution of
// any length worth drawing.
constexpr int kMaxDepth = 24;
// Samples of one path: a hundred turns of a circle at the paths' tolerance take less; a
// noisy curve from a file could otherwise ask for 2^24 of them.
constexpr size_t kMaxSamples = 4096;

struct Sample {
    float t;
    V3 p;
};

class Sampler {
public:
    Sampler(const Anim<V3>& curve, float epsilon) : curve_(curve), epsilon_(epsilon) {}

    V3 At(float t) const
    {
        V3 out{0, 0, 0};
        curve_.Evaluate(out, t);
        return out;
    }

    // The segment from a to the sample after it.
    void Subdivide(std::list<Sample>& samples, std::list<Sample>::iterator a, int depth) const
    {
        const auto b = std::next(a);
        if (depth >= kMaxDepth || samples.size() >= kMaxSamples)
            return;
        const float m = (a->t + b->t) / 2;
        if (m == a->t || m == b->t)
            return;
        float deviation = 0;
        for (int i = 1; i <= 4; ++i) {
            const float step = static_cast<float>(i);
            const V3 chord = a->p + (b->p - a->p) * step / 5.0f;
            deviation += (At(a->t + (b->t - a->t) * step / 5.0f) - chord).Length();
        }
        // Not greater: a deviation that is not a number ends the halving too.
        if (!(deviation > epsilon_))
            return;
        const auto middle = samples.insert(b, Sample{m, At(m)});
        Subdivide(samples, middle, depth + 1);
        Subdivide(samples, a, depth + 1);
    }

private:
    const Anim<V3>& curve_;
    float epsilon_;
};

} // namespace

void BuildFromCurve(Spline& spline, const Anim<V3>& curve, float epsilon)
{
    spline.m_fEpsilon = epsilon;
    const Sampler sampler(curve, epsilon);
    const float length = curve.GetLength();
    std::list<Sample> samples{{0.0f, sampler.At(0.0f)}, {length, sampler.At(length)}};
    sampler.Subdivide(samples, samples.begin(), 0);

    std::vector<V3> points;
    points.reserve(samples.size());
    for (const Sample& sample : samples)
        points.push_back(sample.p);
    // The parameter table is the running sum of the chords, as the length is.
    spline.SetPoints(points);
    spline.m_fLength = spline.GetParameters().back();
    spline.aabb = x::Box_<float>::FromPoints(points.front(), points.front());
    for (const V3& p : points)
        spline.aabb.Include(p);
}

void DebugDraw(const Spline& spline)
{
    DebugPanel* panel = GetDebugPanel();
    const ConsoleValues* values = GetConsoleValues();
    if (!panel || !values || !values->Bool(u"gfx:DrawSplines").value_or(false))
        return;
    constexpr float d = 0.05f;
    const x::Color4_<float> white(1, 1, 1, 1);
    const std::vector<V3>& points = spline.GetPoints();
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const V3& p = points[i];
        panel->AddLine(p, points[i + 1], white);
        panel->AddLine({p.x - d, p.y + d, p.z + d}, {p.x + d, p.y - d, p.z - d}, white);
        panel->AddLine({p.x - d, p.y + d, p.z - d}, {p.x + d, p.y - d, p.z + d}, white);
        panel->AddLine({p.x - d, p.y - d, p.z + d}, {p.x + d, p.y + d, p.z - d}, white);
    }
}

} // namespace zo
