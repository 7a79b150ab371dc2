/*
 * Carries points, directions and axes through row-vector matrices, and builds rotation, projection
 * and view matrices. The transforms that divide share one order: compute w, report it when too
 * near zero, and only then produce a result. Full 4x4 products go through the replaceable
 * MatrixMultiply, while rotation-only products are worked out here. The transpose, the inverse and
 * the rotation product build their result apart and assign it last, so a matrix may be its own
 * output.
 */
#include "base/xMatrix.h"

#include "base/xException.h"
#include "base/xMathOptimize.h"
#include "base/xQuaternion.h"
#include "base/xWinError.h"

#include <cmath>

namespace x {

namespace {

constexpr const char16_t* kDivisionByZero3 = u"Matrix3x3.operator *::w==0.0 (divizion by zero)";
constexpr const char16_t* kDivisionByZero4 = u"Matrix4x4.operator *::w==0.0 (divizion by zero)";
constexpr const char16_t* kDivisionByZeroPoint = u"Matrix4x4.operator *::w==0.0 (divizion by zerooo)";

[[noreturn]] void ReportDivisionByZero(const char16_t* text)
{
    Win32ErrorHandler(text, 0);
    // The hook never returns; should a replaced one, the output still stays unwritten.
    throw WinException(text, 0);
}

// (x, y, z, 1) x M divided by w, or the report when w is within 0.0001 of zero.
Vector3_<float> ProjectPoint(const Vector3_<float>& p, const Matrix4x4& matrix, const char16_t* report)
{
    const auto& m = matrix.m;
    // With the affine fourth column (0, 0, 0, 1) this is exactly 1 for finite points, and the
    // division changes nothing.
    const float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
    if (IsZero(w))
        ReportDivisionByZero(report);
    return {(m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0]) / w,
            (m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1]) / w,
            (m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]) / w};
}

} // namespace

Vector2_<float> Matrix3x3::operator*(const Vector2_<float>& p) const
{
    // The point's third coordinate is 1, so row 2 is added whole: an identity with (5, 7) in that
    // row takes (1, 2) to (6, 9).
    const float w = m[0][2] * p.x + m[1][2] * p.y + m[2][2];
    if (IsZero(w))
        ReportDivisionByZero(kDivisionByZero3);
    return {(m[0][0] * p.x + m[1][0] * p.y + m[2][0]) / w, (m[0][1] * p.x + m[1][1] * p.y + m[2][1]) / w};
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& other) const
{
    Matrix4x4 out;
    MatrixMultiply(out, *this, other);
    return out;
}

Matrix4x4& Matrix4x4::operator*=(const Matrix4x4& other)
{
    // Output and left factor are the same matrix here, so a body placed behind the pointer must
    // finish reading before it writes.
    MatrixMultiply(*this, *this, other);
    return *this;
}

Vector3_<float> Matrix4x4::operator*(const Vector3_<float>& point) const
{
    return ProjectPoint(point, *this, kDivisionByZero4);
}

void Matrix4x4::TransformPoint(Vector3_<float>& out, const Vector3_<float>& point, const Matrix4x4& matrix)
{
    out = ProjectPoint(point, matrix, kDivisionByZeroPoint);
}

void Matrix4x4::TransformPointInPlace(Vector3_<float>& point, const Matrix4x4& matrix)
{
    point = ProjectPoint(point, matrix, kDivisionByZero4);
}

void Matrix4x4::TransformDirection(Vector3_<float>& out, const Vector3_<float>& d, const Matrix4x4& matrix)
{
    const auto& m = matrix.m;
    // The translation row stays out of the result, but m[3][3] must stay in w: without it an
    // affine matrix would give w = 0 and refuse each direction.
    const float w = m[0][3] * d.x + m[1][3] * d.y + m[2][3] * d.z + m[3][3];
    if (IsZero(w))
        ReportDivisionByZero(kDivisionByZero4);
    out = {(m[0][0] * d.x + m[1][0] * d.y + m[2][0] * d.z) / w,
           (m[0][1] * d.x + m[1][1] * d.y + m[2][1] * d.z) / w,
           (m[0][2] * d.x + m[1][2] * d.y + m[2][2] * d.z) / w};
}

Vector3_<float> Matrix4x4::TransformAxis(float s, int k) const
{
    // The same result as TransformDirection for a vector with s at component k and zeros
    // elsewhere. k is not checked; 0 to 2 are the axes.
    const float w = s * m[k][3] + m[3][3];
    if (IsZero(w))
        ReportDivisionByZero(kDivisionByZero4);
    return {m[k][0] * s / w, m[k][1] * s / w, m[k][2] * s / w};
}

void Matrix4x4::GetTranspose(Matrix4x4& out) const
{
    Matrix4x4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[r][c] = m[c][r];
    out = t;
}

void Matrix4x4::GetInverse(Matrix4x4& out) const
{
    // Determinant of the 3x3 part, expanded along row 0.
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[2][0] * m[1][2]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[2][0] * m[1][1]);
    const float r = 1 / det;
    Matrix4x4 i;
    // Each entry is the signed cofactor of the mirrored position over the determinant. Scales of
    // 2, 4 and 5 give a determinant of 40 and a first entry of 20 / 40 = 0.5.
    i.m[0][0] = r * (m[1][1] * m[2][2] - m[2][1] * m[1][2]);
    i.m[0][1] = -r * (m[0][1] * m[2][2] - m[2][1] * m[0][2]);
    i.m[0][2] = r * (m[0][1] * m[1][2] - m[0][2] * m[1][1]);
    i.m[1][0] = -r * (m[1][0] * m[2][2] - m[2][0] * m[1][2]);
    i.m[1][1] = r * (m[0][0] * m[2][2] - m[2][0] * m[0][2]);
    i.m[1][2] = -r * (m[0][0] * m[1][2] - m[1][0] * m[0][2]);
    i.m[2][0] = r * (m[1][0] * m[2][1] - m[2][0] * m[1][1]);
    i.m[2][1] = -r * (m[0][0] * m[2][1] - m[2][0] * m[0][1]);
    i.m[2][2] = r * (m[0][0] * m[1][1] - m[1][0] * m[0][1]);
    // The old translation goes negated through the inverted 3x3 part, which must therefore be
    // filled first. Scale 2 with translation 6 along x gives -6 * 0.5 = -3, so 1 goes to 8 and
    // comes back as 8 * 0.5 - 3 = 1.
    for (int c = 0; c < 3; ++c)
        i.m[3][c] = -(m[3][0] * i.m[0][c] + m[3][1] * i.m[1][c] + m[3][2] * i.m[2][c]);
    i.m[0][3] = i.m[1][3] = i.m[2][3] = 0;
    i.m[3][3] = 1;
    out = i;
}

void Matrix4x4::Invert()
{
    GetInverse(*this);
}

void Matrix4x4::SetRotationX(float angle)
{
    *this = Identity;
    // A positive angle turns y towards z: after a quarter turn row 1, the image of the y axis, is
    // (0, 0, 1) up to rounding.
    m[1][1] = m[2][2] = std::cos(angle);
    m[1][2] = std::sin(angle);
    m[2][1] = -std::sin(angle);
}

void Matrix4x4::SetRotationY(float angle)
{
    *this = Identity;
    // Here a positive angle turns z towards x, hence the minus sign sits in row 0.
    m[0][0] = m[2][2] = std::cos(angle);
    m[2][0] = std::sin(angle);
    m[0][2] = -std::sin(angle);
}

void Matrix4x4::SetRotationZ(float angle)
{
    *this = Identity;
    // A positive angle turns x towards y.
    m[0][0] = m[1][1] = std::cos(angle);
    m[0][1] = std::sin(angle);
    m[1][0] = -std::sin(angle);
}

void Matrix4x4::SetRotationXY(float a, float b)
{
    // The product of SetRotationX(a) and SetRotationY(b), multiplied out. Row 0 has no a in it
    // because a turn about X leaves that axis alone.
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    *this = {cb,      0,   -sb,     0,
             sa * sb, ca,  sa * cb, 0,
             ca * sb, -sa, ca * cb, 0,
             0,       0,   0,       1};
}

void Matrix4x4::SetRotationEuler(const Vector3_<float>& angles)
{
    // Must come first: row 2 is then the turned Z axis, of unit length, which the roll quaternion
    // is built on.
    SetRotationXY(angles.x, angles.y);
    // A rotation quaternion holds the axis times the sine of half the angle, and the cosine of
    // that half.
    const float half = angles.z / 2;
    const float s = std::sin(half);
    const Quat roll(s * m[2][0], s * m[2][1], s * m[2][2], std::cos(half));
    Matrix4x4 rotation;
    roll.GetMatrix(rotation);
    MultiplyRotation(rotation);
}

void Matrix4x4::MultiplyRotation(const Matrix4x4& other)
{
    Matrix4x4 r = Identity;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r.m[row][col] = m[row][0] * other.m[0][col] + m[row][1] * other.m[1][col] + m[row][2] * other.m[2][col];
    *this = r;
}

void Matrix4x4::SetRotationAxis(const Vector3_<float>& axis, float angle)
{
    // The formula below holds only for a unit axis, so a copy is normalised and the caller's
    // vector stays as it was.
    Vector3_<float> a = axis;
    a.Normalize();
    const float x = a.x, y = a.y, z = a.z;
    const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    *this = {c + t * x * x,     t * x * y - s * z, t * x * z + s * y, 0,
             t * x * y + s * z, c + t * y * y,     t * y * z - s * x, 0,
             t * x * z - s * y, t * y * z + s * x, c + t * z * z,     0,
             0,                 0,                 0,                 1};
}

void Matrix4x4::ScaleRows(const Vector3_<float>& s)
{
    // Scaling rows applies the scale before the matrix's own rotation, along the object's axes.
    // The translation in row 3 is untouched.
    const float k[3] = {s.x, s.y, s.z};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m[row][col] *= k[row];
}

void Matrix4x4::SetPerspectiveFov(float fov, float heightToWidth, float zNear, float zFar)
{
    *this = Zero;
    // fov is the full vertical angle: at 90 degrees k is 1, and a heightToWidth of 0.75 makes the
    // x factor 0.75.
    const float k = 1 / std::tan(fov / 2);
    m[0][0] = k * heightToWidth;
    m[1][1] = k;
    // Depth becomes 0 at zNear and 1 at zFar after the division by w, which is the view z. For 1
    // and 5 the terms are 1.25 and -1.25, and z = 5 gives (6.25 - 1.25) / 5 = 1. Equal planes
    // would divide by zero.
    m[2][2] = zFar / (zFar - zNear);
    m[2][3] = 1;
    m[3][2] = -zNear * zFar / (zFar - zNear);
}

void Matrix4x4::SetOrthographic(float halfWidth, float halfHeight, float zNear, float zFar)
{
    *this = Zero;
    // The half sizes map to 1 and w stays 1, so size does not change with distance.
    m[0][0] = 1 / halfWidth;
    m[1][1] = 1 / halfHeight;
    m[2][2] = 1 / (zFar - zNear);
    m[3][2] = -zNear / (zFar - zNear);
    m[3][3] = 1;
}

void Matrix4x4::SetLookAt(const Vector3_<float>& eye, const Vector3_<float>& target, const Vector3_<float>& up)
{
    // eye == target has no view direction; the matrix becomes non-finite, as it always has.
    Vector3_<float> f = target - eye;
    f.NormalizeUnchecked();
    // Takes out the part of up that runs along the view, leaving one at right angles to it; this
    // needs f at unit length.
    Vector3_<float> u = up - f * Dot(f, up);
    // Almost nothing is left when up runs along the view. World Y is tried next, then Z: a view
    // along Y cancels Y too but leaves Z whole.
    if (u.Length() < 1e-6f)
        u = Vector3_<float>(0, 1, 0) - f * f.y;
    if (u.Length() < 1e-6f)
        u = Vector3_<float>(0, 0, 1) - f * f.z;
    u.Normalize();
    // Both factors are perpendicular unit vectors, so r needs no normalising. The three axes
    // become columns, the inverse of the camera's rotation, and the last row brings the eye to the
    // origin.
    const Vector3_<float> r = Cross(u, f);
    *this = {r.x,           u.x,           f.x,           0,
             r.y,           u.y,           f.y,           0,
             r.z,           u.z,           f.z,           0,
             -Dot(r, eye),  -Dot(u, eye),  -Dot(f, eye),  1};
}

} // namespace x
