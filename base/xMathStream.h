#pragma once
#include "base/xBox.h"
#include "base/xColor.h"
#include "base/xInterval.h"
#include "base/xMatrix.h"
#include "base/xQuaternion.h"
#include "base/xStream.h"
#include "base/xVector.h"

#include <type_traits>

namespace x {

// The stream forms of the math types: their components in field order, each 4 bytes
// little-endian, nothing before or after. A Matrix3x3 is 36 bytes, a Matrix4x4 64, a
// box its minimum corner then its maximum. Short reads leave components as they were.

template <class T> Stream& operator<<(Stream& s, const Vector2_<T>& v) { return s << v.x << v.y; }
template <class T> Stream& operator>>(Stream& s, Vector2_<T>& v) { return s >> v.x >> v.y; }
template <class T> Stream& operator<<(Stream& s, const Vector3_<T>& v) { return s << v.x << v.y << v.z; }
template <class T> Stream& operator>>(Stream& s, Vector3_<T>& v) { return s >> v.x >> v.y >> v.z; }
template <class T> Stream& operator<<(Stream& s, const Vector4_<T>& v) { return s << v.x << v.y << v.z << v.w; }
template <class T> Stream& operator>>(Stream& s, Vector4_<T>& v) { return s >> v.x >> v.y >> v.z >> v.w; }
template <class T> Stream& operator<<(Stream& s, const Color4_<T>& c) { return s << c.r << c.g << c.b << c.a; }
template <class T> Stream& operator>>(Stream& s, Color4_<T>& c) { return s >> c.r >> c.g >> c.b >> c.a; }
template <class T> Stream& operator<<(Stream& s, const Box_<T>& b) { return s << b.min << b.max; }
template <class T> Stream& operator>>(Stream& s, Box_<T>& b) { return s >> b.min >> b.max; }
template <class T> Stream& operator<<(Stream& s, const Interval_<T>& i) { return s << i.min << i.max; }
template <class T> Stream& operator>>(Stream& s, Interval_<T>& i) { return s >> i.min >> i.max; }

inline Stream& operator<<(Stream& s, const Quat& q) { return s << q.x << q.y << q.z << q.w; }
inline Stream& operator>>(Stream& s, Quat& q) { return s >> q.x >> q.y >> q.z >> q.w; }

template <class M>
concept SquareMatrix = std::is_same_v<M, Matrix3x3> || std::is_same_v<M, Matrix4x4>;

template <SquareMatrix M>
Stream& operator<<(Stream& s, const M& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            s << v;
    return s;
}

template <SquareMatrix M>
Stream& operator>>(Stream& s, M& m)
{
    for (auto& row : m.m)
        for (float& v : row)
            s >> v;
    return s;
}

} // namespace x
