#pragma once
#include <cstddef>
#include <vector>

namespace g {

// The debug line drawer: draws a line for the current frame. Absent (null) unless the
// debug tools are up; the solver skips its debug drawing then.
class DebugLines {
public:
    virtual ~DebugLines() = default;
    virtual void Line(const float from[3], const float to[3], const float colour[4]) = 0;
};

extern DebugLines* DebugLineDrawer;

// A trail of recent positions, drawn as lines between successive points.
class DebugTrail {
public:
    DebugTrail(const float colour[4], float lengthLimit);

    // Keeps the summed steps within the limit, but never drops below 100 points.
    void AddPoint(const float position[3], float step);
    void Draw(DebugLines& lines) const;
    size_t GetPointCount() const { return points_.size(); }

private:
    struct Point {
        float position[3];
        float step;
    };

    float colour_[4];
    float lengthLimit_;
    float summedSteps_ = 0.0f;
    std::vector<Point> points_;
};

} // namespace g
