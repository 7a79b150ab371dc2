/*
 * Converts unit quaternions to and from row-vector rotation matrices and interpolates between
 * them. FromMatrix inverts the formulas of GetMatrix, so a sign or index changed in one must
 * change in the other.
 */
#include "base/xQuaternion.h"

#include "base/xMatrix.h"

#include <cmath>

namespace x {

void Quat::GetMatrix(Matrix4x4& out) const
{
    // Identity supplies the fourth row and column, which the assignments below leave alone. A
    // quarter turn about z (z = w = 0.7071) gives m[0][0] = 0 and m[0][1] = 1, taking the x axis
    // to y.
    out = Matrix4x4::Identity;
    out.m[0][0] = 1 - 2 * (y * y + z * z);
    out.m[0][1] = 2 * (x * y + z * w);
    out.m[0][2] = 2 * (x * z - y * w);
    out.m[1][0] = 2 * (x * y - z * w);
    out.m[1][1] = 1 - 2 * (x * x + z * z);
    out.m[1][2] = 2 * (y * z + x * w);
    out.m[2][0] = 2 * (x * z + y * w);
    out.m[2][1] = 2 * (y * z - x * w);
    out.m[2][2] = 1 - 2 * (x * x + y * y);
}

void Quat::FromMatrix(const Matrix4x4& matrix)
{
    Matrix4x4 n = matrix;
    const Vector3_<float> rows[3] = {{n.m[0][0], n.m[0][1], n.m[0][2]},
                                     {n.m[1][0], n.m[1][1], n.m[1][2]},
                                     {n.m[2][0], n.m[2][1], n.m[2][2]}};
    const float l0 = rows[0].LengthSquared(), l1 = rows[1].LengthSquared(), l2 = rows[2].LengthSquared();
    // One vanishing row leaves all three unscaled, which avoids a division by zero.
    if (l0 > kVanishing && l1 > kVanishing && l2 > kVanishing)
        n.ScaleRows({1.0f / std::sqrt(l0), 1.0f / std::sqrt(l1), 1.0f / std::sqrt(l2)});
    const auto& m = n.m;

    // For a pure rotation these are 4w² - 1, 4x² - 1, 4y² - 1 and 4z² - 1.
    const float tw = m[0][0] + m[1][1] + m[2][2];
    const float tx = m[0][0] - m[1][1] - m[2][2];
    const float ty = m[1][1] - m[0][0] - m[2][2];
    const float tz = m[2][2] - m[0][0] - m[1][1];

    // The largest of the four gives the most accurate root; ties keep the earlier one
    // in the order w, x, y, z.
    char chosen = 'w';
    float value = tw;
    if (tx > tw) {
        chosen = 'x';
        value = tx;
    }
    if (ty > (tx > tw ? tx : tw)) {
        chosen = 'y';
        value = ty;
    }
    if (tz > value) {
        chosen = 'z';
        value = tz;
    }

    // The four sums add up to zero, so the largest is at least 0 and h at least 0.5, up to
    // rounding; neither the root nor the division can fail.
    const float h = std::sqrt(value + 1) / 2;
    const float k = 0.25f / h;
    switch (chosen) {
    case 'w':
        *this = {k * (m[1][2] - m[2][1]), k * (m[2][0] - m[0][2]), k * (m[0][1] - m[1][0]), h};
        break;
    case 'x':
        *this = {h, k * (m[1][0] + m[0][1]), k * (m[0][2] + m[2][0]), k * (m[1][2] - m[2][1])};
        break;
    case 'y':
        *this = {k * (m[1][0] + m[0][1]), h, k * (m[2][1] + m[1][2]), k * (m[2][0] - m[0][2])};
        break;
    default:
        *this = {k * (m[0][2] + m[2][0]), k * (m[2][1] + m[1][2]), h, k * (m[0][1] - m[1][0])};
        break;
    }
}

void Quat::Slerp(Quat& out, const Quat& a, const Quat& b, float t)
{
    float c = Dot(a, b);
    Quat to = b;
    // q and -q are the same rotation, so flipping b picks the shorter arc.
    if (c < 0) {
        c = -c;
        to = -b;
    }
    float k0 = 1 - t;
    float k1 = t;
    // Nearly equal inputs would divide by a sine close to zero. The test also keeps a cosine
    // rounded above 1 away from acos.
    if (1 - c > 0.001f) {
        const float theta = std::acos(c);
        const float s = std::sin(theta);
        k0 = std::sin((1 - t) * theta) / s;
        k1 = std::sin(t * theta) / s;
    }
    out = k0 * a + k1 * to;
}

} // namespace x
