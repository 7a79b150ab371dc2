#pragma once
#include "base/xColor.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"

#include <deque>

namespace zo {

// The path a moving thing left behind, drawn as panel lines from each point to the one
// before it. The oldest points go once their steps add up past the length limit, but a
// trail always keeps its newest kMinPoints points.
class MoveTrail : public x::RefCount {
public:
    static constexpr size_t kMinPoints = 100;
    // Half the size of the cross a marked trail draws through each older point.
    static constexpr float kMarkerSize = 5.0f;

    struct Point {
        x::Vector3_<float> position;
        float step;
    };

    MoveTrail(const x::Color4_<float>& colour, float lengthLimit, bool markers);

    void AddPoint(const x::Vector3_<float>& position, float step);
    void Draw() const;

    const std::deque<Point>& GetPoints() const { return points_; }   // newest first
    float GetLength() const { return length_; }

private:
    std::deque<Point> points_;
    float lengthLimit_;
    float length_ = 0;
    x::Color4_<float> colour_;
    bool markers_;
};

} // namespace zo
