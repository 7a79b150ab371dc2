#pragma once
#include "base/xVector.h"

namespace x {

// Matrices for row vectors: p' = p x M, so a product A x B applies A first, then B.
// A 3x3 matrix on 2D points keeps its translation in the third row, a 4x4 transform in
// the fourth (m[3][0..2]); an affine 4x4 matrix has the fourth column (0, 0, 0, 1).
// The transforms of points divide by w and refuse a w within 0.0001 of zero: they
// report "...::w==0.0 (divizion by zero)" with code 0 through x::Win32ErrorHandler,
// which throws x::WinException, and leave their output unwritten.

class Matrix3x3 {
public:
    float m[3][3];

    constexpr Matrix3x3() : m{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}
    constexpr Matrix3x3(float m00, float m01, float m02, float m10, float m11, float m12,
                        float m20, float m21, float m22)
        : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
    {
    }
    constexpr bool operator==(const Matrix3x3&) const = default;

    // The 2D point (x, y, 1) x M, divided by its w.
    Vector2_<float> operator*(const Vector2_<float>& point) const;
};

class Matrix4x4 {
public:
    float m[4][4];

    static const Matrix4x4 Identity;
    static const Matrix4x4 Zero;

    constexpr Matrix4x4() : m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}
    constexpr Matrix4x4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                        float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
    {
    }
    constexpr bool operator==(const Matrix4x4&) const = default;

    // Products go through the processor-specific x::MatrixMultiply.
    Matrix4x4 operator*(const Matrix4x4& other) const;   // this x other
    Matrix4x4& operator*=(const Matrix4x4& other);       // this = this x other

    // The point (x, y, z, 1) x M, divided by its w.
    Vector3_<float> operator*(const Vector3_<float>& point) const;
    // The same; the collision, effect-parameter and table code report through this one
    // with its own text ("divizion by zerooo").
    static void TransformPoint(Vector3_<float>& out, const Vector3_<float>& point, const Matrix4x4& matrix);
    static void TransformPointInPlace(Vector3_<float>& point, const Matrix4x4& matrix);
    // (x, y, z) x the 3x3 part, divided by the w of the point (m33 is part of it).
    static void TransformDirection(Vector3_<float>& out, const Vector3_<float>& direction, const Matrix4x4& matrix);
    // Row k (three components) times s, divided by w = s m[k][3] + m[3][3].
    Vector3_<float> TransformAxis(float s, int k) const;

    void GetTranspose(Matrix4x4& out) const;
    // The inverse of an affine matrix: the 3x3 part by cofactors, the translation moved
    // back. The fourth column is not read; a singular matrix gives non-finite values.
    void GetInverse(Matrix4x4& out) const;
    void Invert();

    void SetRotationX(float angle);
    void SetRotationY(float angle);
    void SetRotationZ(float angle);
    // The rotation about X by a, then about Y by b.
    void SetRotationXY(float a, float b);
    // About X by angles.x, Y by angles.y, then about the Z axis that those two made.
    void SetRotationEuler(const Vector3_<float>& angles);
    // The 3x3 part becomes (own 3x3) x (other's 3x3); the translation is cleared and the
    // fourth column becomes (0, 0, 0, 1).
    void MultiplyRotation(const Matrix4x4& other);
    // About the axis (normalised here) by the angle.
    void SetRotationAxis(const Vector3_<float>& axis, float angle);
    // Rows 0, 1 and 2 (their first three entries) times s.x, s.y and s.z.
    void ScaleRows(const Vector3_<float>& s);

    // Left-handed projections with depth 0 to 1, built from the zero matrix.
    void SetPerspectiveFov(float fov, float heightToWidth, float zNear, float zFar);
    void SetOrthographic(float halfWidth, float halfHeight, float zNear, float zFar);
    // The left-handed view from eye towards target; up is made upright to the view, and a
    // substitute axis serves when it runs along it.
    void SetLookAt(const Vector3_<float>& eye, const Vector3_<float>& target, const Vector3_<float>& up);
};

inline constexpr Matrix4x4 Matrix4x4::Identity{};
inline constexpr Matrix4x4 Matrix4x4::Zero{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

} // namespace x
