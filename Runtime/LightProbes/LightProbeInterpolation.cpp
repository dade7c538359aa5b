#include "Runtime/LightProbes/LightProbeInterpolation.h"

#include <cmath>

namespace LightProbeInterpolationCpp
{
// The quadratic cells' tolerance for a vanishing leading or linear coefficient.
constexpr float kQuadraticEpsilon = 0.00001f;
// 2 pi and 4 pi as their single-precision values, as the bake wrote the cubic cells for.
constexpr double kTwoPi = 6.2831854820251465;
constexpr double kFourPi = 12.566370964050293;

bool IsProbe(const LightProbeSceneData& data, int32_t index)
{
    return index >= 0 && index < data.probeCount;
}

float Coefficient(const LightProbeMatrix3x4& matrix, int row, const Vector3f& p)
{
    return matrix.Get(row, 0) * p.x + matrix.Get(row, 1) * p.y + matrix.Get(row, 2) * p.z + matrix.Get(row, 3);
}

// The smallest non-negative real root of t^3 + c0 t^2 + c1 t + c2, or the largest root when none is
// non-negative.
float CubicHullDistance(double c0, double c1, double c2)
{
    const double v = c0 / 3.0;
    const double w = c1 / 3.0 - v * v;
    const double a = w * w * w;
    const double b = v * v * v - v * c1 / 2.0 + c2 / 2.0;
    const double d = a + b * b;
    if (d > 0.0)
    {
        const double cube = std::cbrt(std::sqrt(d) - b);
        return static_cast<float>(cube != 0.0 ? cube - v - w / cube : -v);
    }
    const double root = std::sqrt(-a);
    if (root == 0.0)
        return static_cast<float>(-v); // a triple root
    // Rounding may carry the cosine a hair past 1.
    const double phi = std::acos(std::fmax(-1.0, std::fmin(1.0, -b / root)));
    const double k3 = std::cbrt(root);
    const double m = k3 - w / k3;
    const double roots[3] = {m * std::cos(phi / 3.0) - v, m * std::cos((phi + kTwoPi) / 3.0) - v,
                             m * std::cos((phi + kFourPi) / 3.0) - v};
    double smallestNonNegative = -1.0;
    double largest = roots[0];
    for (double r : roots)
    {
        if (r >= 0.0 && (smallestNonNegative < 0.0 || r < smallestNonNegative))
            smallestNonNegative = r;
        largest = std::fmax(largest, r);
    }
    return static_cast<float>(smallestNonNegative >= 0.0 ? smallestNonNegative : largest);
}

float QuadraticHullDistance(float c0, float c1, float c2)
{
    if (std::fabs(c0) < kQuadraticEpsilon)
        return std::fabs(c1) > kQuadraticEpsilon ? -c2 / c1 : 0.0f;
    const float d = c1 * c1 - 4.0f * c0 * c2;
    return d < 0.0f ? 0.0f : (std::sqrt(d) - c1) / (2.0f * c0);
}

// p's barycentric coordinates in the triangle, by the area ratios of its projection onto the
// coordinate plane that drops the normal's largest axis.
void TriangleWeights(const Vector3f q[3], const Vector3f& p, float weights[4])
{
    const Vector3f n = Cross(q[1] - q[0], q[2] - q[0]);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // The two axes kept: drop x, else y, else z.
    const bool dropX = ax >= ay && ax >= az;
    const int u = dropX ? 1 : 0;
    const int v = dropX || ay >= az ? 2 : 1;
    auto at = [](const Vector3f& point, int axis) { return axis == 0 ? point.x : axis == 1 ? point.y : point.z; };
    auto area = [&](const Vector3f& a, const Vector3f& b, const Vector3f& c) {
        return (at(b, u) - at(a, u)) * (at(c, v) - at(a, v)) - (at(c, u) - at(a, u)) * (at(b, v) - at(a, v));
    };
    const float total = area(q[0], q[1], q[2]);
    if (total == 0.0f)
    {
        // A degenerate triangle: its first probe alone.
        weights[0] = 1.0f;
        weights[1] = weights[2] = weights[3] = 0.0f;
        return;
    }
    weights[0] = area(p, q[1], q[2]) / total;
    weights[1] = area(q[0], p, q[2]) / total;
    weights[2] = 1.0f - weights[0] - weights[1];
    weights[3] = 0.0f;
}

void OuterCellWeights(const LightProbeSceneData& data, const LightProbeTetrahedron& cell, const Vector3f& p,
                      float weights[4])
{
    const Vector3f p0 = data.positions[cell.probes[0]];
    const Vector3f p1 = data.positions[cell.probes[1]];
    const Vector3f p2 = data.positions[cell.probes[2]];
    if (Dot(p - p0, Cross(p1 - p0, p2 - p0)) > 0.0f)
    {
        // Inside the hull face: the smallest weight sends the walk across it.
        weights[0] = weights[1] = weights[2] = 0.0f;
        weights[3] = -1.0f;
        return;
    }
    const float c0 = Coefficient(cell.matrix, 0, p);
    const float c1 = Coefficient(cell.matrix, 1, p);
    const float c2 = Coefficient(cell.matrix, 2, p);
    const float t = cell.probes[3] == -1 ? CubicHullDistance(c0, c1, c2) : QuadraticHullDistance(c0, c1, c2);
    Vector3f q[3];
    for (int k = 0; k < 3; ++k)
    {
        const Vector3f ray = data.hullRays != nullptr ? data.hullRays[cell.probes[k]] : Vector3f(0.0f, 0.0f, 0.0f);
        q[k] = data.positions[cell.probes[k]] + ray * t;
    }
    TriangleWeights(q, p, weights);
}

bool CellIsReadable(const LightProbeSceneData& data, const LightProbeTetrahedron& cell)
{
    const int32_t vertices = cell.IsOuterCell() ? 3 : 4;
    for (int32_t k = 0; k < vertices; ++k)
        if (!IsProbe(data, cell.probes[k]))
            return false;
    return data.positions != nullptr;
}

int32_t SmallestWeightFace(const float w[4])
{
    if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
        return 0;
    if (w[1] < w[2] && w[1] < w[3])
        return 1;
    return w[2] < w[3] ? 2 : 3;
}
} // namespace LightProbeInterpolationCpp

void EvaluateLightProbeCell(const LightProbeSceneData& data, int32_t tetrahedronIndex, const Vector3f& p,
                            float weights[4])
{
    using namespace LightProbeInterpolationCpp;
    weights[0] = weights[1] = weights[2] = weights[3] = 0.0f;
    if (tetrahedronIndex < 0 || tetrahedronIndex >= data.tetrahedronCount || data.tetrahedra == nullptr)
        return;
    const LightProbeTetrahedron& cell = data.tetrahedra[tetrahedronIndex];
    // A damaged cell names no probes: zero weights draw nothing from it.
    if (!CellIsReadable(data, cell))
        return;
    if (cell.IsOuterCell())
    {
        OuterCellWeights(data, cell, p, weights);
        return;
    }
    const Vector3f d = p - data.positions[cell.probes[3]];
    for (int row = 0; row < 3; ++row)
        weights[row] = cell.matrix.Get(row, 0) * d.x + cell.matrix.Get(row, 1) * d.y + cell.matrix.Get(row, 2) * d.z;
    weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
}

void GetLightProbeInterpolationWeights(const LightProbeSceneData& data, const Vector3f& p, int32_t& index,
                                       float weights[4])
{
    using namespace LightProbeInterpolationCpp;
    const int32_t count = data.tetrahedra != nullptr ? data.tetrahedronCount : 0;
    if (index < 0 || index >= count)
        index = 0;
    if (count == 0)
        return;
    int32_t previous = -1;
    int32_t twoBefore = -1;
    for (int32_t step = 0; step < count; ++step)
    {
        EvaluateLightProbeCell(data, index, p, weights);
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            return;
        if (index == twoBefore)
            return;
        const int32_t next = data.tetrahedra[index].neighbors[SmallestWeightFace(weights)];
        // A damaged neighbour index ends the walk where it is.
        if (next < 0 || next >= count)
            return;
        twoBefore = previous;
        previous = index;
        index = next;
    }
}
