/*
 * Writes and reads quaternions and matrices as bare floats with no count or type mark, so the
 * reader must already know what comes next; both matrix sizes share one pair of loops.
 */
#include "base/xMathStream.h"

namespace x {

namespace {

// The array type supplies the dimensions. Rows go out in order, so the translation of a 4x4 matrix
// is floats 12 to 14, counted from 0.
template <size_t R, size_t C>
void WriteRows(Stream& s, const float (&m)[R][C])
{
    for (const auto& row : m)
        for (float v : row)
            s << v;
}

template <size_t R, size_t C>
void ReadRows(Stream& s, float (&m)[R][C])
{
    for (auto& row : m)
        for (float& v : row)
            s >> v;
}

} // namespace

Stream& operator<<(Stream& s, const Quat& q) { return s << q.x << q.y << q.z << q.w; }
Stream& operator>>(Stream& s, Quat& q) { return s >> q.x >> q.y >> q.z >> q.w; }

Stream& operator<<(Stream& s, const Matrix3x3& m)
{
    WriteRows(s, m.m);
    return s;
}

Stream& operator>>(Stream& s, Matrix3x3& m)
{
    ReadRows(s, m.m);
    return s;
}

Stream& operator<<(Stream& s, const Matrix4x4& m)
{
    WriteRows(s, m.m);
    return s;
}

Stream& operator>>(Stream& s, Matrix4x4& m)
{
    ReadRows(s, m.m);
    return s;
}

} // namespace x
