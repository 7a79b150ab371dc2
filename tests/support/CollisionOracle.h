#pragma once
#include <array>

namespace test {

// Double-precision references for the collision tests: separating-axis gaps over every
// candidate axis of the shapes (in-plane axes included), and closest points.
using D3 = std::array<double, 3>;

struct OracleBox {
    D3 center;
    D3 axis[3];       // unit, orthogonal
    double extent[3];
};

struct OracleTriangle {
    D3 v[3];
};

// The largest gap between the shapes' projections over the candidate axes, each axis
// of unit length: above 0 the shapes are apart, 0 or below they meet.
double BoxBoxGap(const OracleBox& a, const OracleBox& b);
double BoxTriangleGap(const OracleBox& box, const OracleTriangle& t);
double TriangleTriangleGap(const OracleTriangle& a, const OracleTriangle& b);

// The point of the triangle nearest to p.
D3 ClosestOnTriangle(const OracleTriangle& t, const D3& p);
double Distance(const D3& a, const D3& b);

} // namespace test
