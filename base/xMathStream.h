#pragma once
#include "base/xBox.h"
#include "base/xColor.h"
#include "base/xInterval.h"
#include "base/xMatrix.h"
#include "base/xQuaternion.h"
#include "base/xStream.h"
#include "base/xVector.h"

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

Stream& operator<<(Stream& s, const Quat& q);
Stream& operator>>(Stream& s, Quat& q);
Stream& operator<<(Stream& s, const Matrix3x3& m);
Stream& operator>>(Stream& s, Matrix3x3& m);
Stream& operator<<(Stream& s, const Matrix4x4& m);
Stream& operator>>(Stream& s, Matrix4x4& m);

} // namespace x
