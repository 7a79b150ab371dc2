#pragma once
#include <type_traits>

namespace x {

class Matrix4x4;

// A rotation as a unit quaternion (x, y, z, w), w the scalar part.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    constexpr Quat& operator+=(const Quat& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
    constexpr Quat& operator-=(const Quat& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
    constexpr Quat& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    constexpr bool operator==(const Quat&) const = default;

    // The rotation matrix of this unit quaternion (row vectors), no translation.
    void GetMatrix(Matrix4x4& out) const;
    // The rotation of a matrix; the rows are brought to unit length first, so a scaled
    // matrix gives the same rotation.
    void FromMatrix(const Matrix4x4& matrix);

    // From a towards b along the shorter arc, linear when they are within 0.001 of each
    // other in cosine; the result is not normalised.
    static void Slerp(Quat& out, const Quat& a, const Quat& b, float t);
};

constexpr Quat operator+(Quat a, const Quat& b) { return a += b; }
constexpr Quat operator-(Quat a, const Quat& b) { return a -= b; }
constexpr Quat operator-(Quat a) { return a *= -1.0f; }
constexpr Quat operator*(Quat a, float s) { return a *= s; }
constexpr Quat operator*(float s, Quat a) { return a *= s; }
constexpr float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

} // namespace x
