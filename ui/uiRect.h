#pragma once
#include "base/xVector.h"

#include <algorithm>

namespace ui {

// A rectangle of the virtual screen: left, top, right, bottom.
struct Rect {
    float left = 0, top = 0, right = 0, bottom = 0;

    static Rect FromVector(const x::Vector4_<float>& v) { return {v.x, v.y, v.z, v.w}; }
    x::Vector4_<float> ToVector() const { return {left, top, right, bottom}; }

    // Edges count as inside.
    bool Contains(const x::Vector2_<float>& p) const
    {
        return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
    }
    x::Vector2_<float> Clamp(x::Vector2_<float> p) const
    {
        p.x = std::min(std::max(p.x, left), right);
        p.y = std::min(std::max(p.y, top), bottom);
        return p;
    }
    // An empty overlap keeps the larger left and top with a zero width or height.
    void Intersect(const Rect& o)
    {
        left = std::max(left, o.left);
        top = std::max(top, o.top);
        right = std::min(right, o.right);
        bottom = std::min(bottom, o.bottom);
        if (right < left)
            right = left;
        if (bottom < top)
            bottom = top;
    }
    void Normalize()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    bool operator==(const Rect&) const = default;
};

} // namespace ui
