#pragma once
// Light-probe sets the tests bake themselves: the tetrahedralization of given inner tetrahedra with
// an outer cell on every hull face whose probes' hull rays run out from the probes' centroid, and
// the weights a point takes worked out independently of the cells' matrices (barycentric inside,
// radial projection onto the hull outside).
#include "Runtime/LightProbes/LightProbes.h"
#include "Runtime/Math/Vector3f.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace LightProbeTestSupport
{
inline Vector3f Centroid(const std::vector<Vector3f>& positions)
{
    Vector3f sum(0.0f, 0.0f, 0.0f);
    for (const Vector3f& p : positions)
        sum = sum + p;
    return sum * (1.0f / static_cast<float>(positions.size()));
}

// Row r of the matrix as (X . p - X . P0 - k) / lead.
inline void SetRow(LightProbeMatrix3x4& matrix, int row, const Vector3f& x, float k, const Vector3f& p0, float lead)
{
    matrix.Get(row, 0) = x.x / lead;
    matrix.Get(row, 1) = x.y / lead;
    matrix.Get(row, 2) = x.z / lead;
    matrix.Get(row, 3) = (-Dot(x, p0) - k) / lead;
}

// The inverse of the matrix whose columns are P0 - P3, P1 - P3, P2 - P3.
inline LightProbeMatrix3x4 InnerMatrix(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3)
{
    const Vector3f a = p0 - p3, b = p1 - p3, c = p2 - p3;
    const float volume = Dot(a, Cross(b, c));
    const Vector3f rows[3] = {Cross(b, c), Cross(c, a), Cross(a, b)};
    LightProbeMatrix3x4 m;
    for (int r = 0; r < 3; ++r)
    {
        m.Get(r, 0) = rows[r].x / volume;
        m.Get(r, 1) = rows[r].y / volume;
        m.Get(r, 2) = rows[r].z / volume;
    }
    return m;
}

// The cubic cell of a hull triangle: p lies on the triangle moved out by t along the rays when
// (p - Q0(t)) . ((Q1(t) - Q0(t)) x (Q2(t) - Q0(t))) = 0, divided by its t^3 coefficient.
inline LightProbeMatrix3x4 OuterMatrix(const Vector3f p[3], const Vector3f r[3])
{
    const Vector3f a = p[1] - p[0], b = p[2] - p[0], da = r[1] - r[0], db = r[2] - r[0];
    const Vector3f x0 = Cross(a, b), x1 = Cross(a, db) + Cross(da, b), x2 = Cross(da, db);
    const float lead = -Dot(r[0], x2);
    LightProbeMatrix3x4 m;
    SetRow(m, 0, x2, Dot(r[0], x1), p[0], lead);
    SetRow(m, 1, x1, Dot(r[0], x0), p[0], lead);
    SetRow(m, 2, x0, 0.0f, p[0], lead);
    return m;
}

// Inner tetrahedra first (in the order given), then one outer cell per hull face.
inline LightProbeData MakeProbeData(const std::vector<Vector3f>& positions, const std::vector<std::array<int32_t, 4>>& inner)
{
    LightProbeData data;
    data.m_Positions.assign(positions.begin(), positions.end());
    const Vector3f centre = Centroid(positions);
    for (const Vector3f& p : positions)
        data.m_Tetrahedralization.m_HullRays.push_back(p - centre);
    auto& cells = data.m_Tetrahedralization.m_Tetrahedra;
    using Face = std::array<int32_t, 3>;
    std::map<Face, std::vector<std::pair<int32_t, int32_t>>> faces;
    for (const auto& t : inner)
    {
        LightProbeTetrahedron cell;
        for (int k = 0; k < 4; ++k)
            cell.probes[k] = t[k];
        cell.matrix = InnerMatrix(positions[t[0]], positions[t[1]], positions[t[2]], positions[t[3]]);
        const int32_t index = static_cast<int32_t>(cells.size());
        cells.push_back(cell);
        for (int k = 0; k < 4; ++k)
        {
            Face face;
            for (int j = 0, n = 0; j < 4; ++j)
                if (j != k)
                    face[n++] = t[j];
            std::sort(face.begin(), face.end());
            faces[face].push_back({index, k});
        }
    }
    using Edge = std::array<int32_t, 2>;
    std::map<Edge, std::vector<std::pair<int32_t, int32_t>>> hullEdges;
    for (const auto& [face, users] : faces)
    {
        if (users.size() == 2)
        {
            cells[users[0].first].neighbors[users[0].second] = users[1].first;
            cells[users[1].first].neighbors[users[1].second] = users[0].first;
            continue;
        }
        const auto [innerIndex, opposite] = users[0];
        const Vector3f away = positions[cells[innerIndex].probes[opposite]];
        // Wound so that the triangle's normal points into the hull.
        Face wound = face;
        if (Dot(away - positions[wound[0]], Cross(positions[wound[1]] - positions[wound[0]], positions[wound[2]] - positions[wound[0]])) < 0.0f)
            std::swap(wound[1], wound[2]);
        LightProbeTetrahedron cell;
        Vector3f p[3], r[3];
        for (int k = 0; k < 3; ++k)
        {
            cell.probes[k] = wound[k];
            p[k] = positions[wound[k]];
            r[k] = data.m_Tetrahedralization.m_HullRays[wound[k]];
        }
        cell.probes[3] = -1;
        cell.matrix = OuterMatrix(p, r);
        const int32_t index = static_cast<int32_t>(cells.size());
        cell.neighbors[3] = innerIndex;
        cells.push_back(cell);
        cells[innerIndex].neighbors[opposite] = index;
        for (int k = 0; k < 3; ++k)
        {
            Edge edge = {wound[(k + 1) % 3], wound[(k + 2) % 3]};
            std::sort(edge.begin(), edge.end());
            hullEdges[edge].push_back({index, k});
        }
    }
    for (const auto& [edge, users] : hullEdges)
    {
        if (users.size() != 2)
            continue;
        cells[users[0].first].neighbors[users[0].second] = users[1].first;
        cells[users[1].first].neighbors[users[1].second] = users[0].first;
    }
    return data;
}

// Barycentric coordinates of p in the triangle (p assumed in its plane).
inline std::array<float, 3> TriangleCoordinates(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p)
{
    const Vector3f n = Cross(b - a, c - a);
    const float total = Dot(n, n);
    return {Dot(n, Cross(c - b, p - b)) / total, Dot(n, Cross(a - c, p - c)) / total,
            Dot(n, Cross(b - a, p - a)) / total};
}

// The weight of every probe at p: inside an inner tetrahedron its barycentric weights; outside the
// hull the triangle weights of p projected from the centroid onto the hull face it passes through.
inline std::vector<float> ExpectedProbeWeights(const std::vector<Vector3f>& positions,
                                               const std::vector<std::array<int32_t, 4>>& inner, const Vector3f& p)
{
    std::vector<float> weights(positions.size(), 0.0f);
    constexpr float kSlack = -1e-5f;
    for (const auto& t : inner)
    {
        const Vector3f v[4] = {positions[t[0]], positions[t[1]], positions[t[2]], positions[t[3]]};
        const float volume = Dot(v[1] - v[0], Cross(v[2] - v[0], v[3] - v[0]));
        float w[4];
        for (int k = 0; k < 4; ++k)
        {
            Vector3f u[4] = {v[0], v[1], v[2], v[3]};
            u[k] = p;
            w[k] = Dot(u[1] - u[0], Cross(u[2] - u[0], u[3] - u[0])) / volume;
        }
        if (w[0] >= kSlack && w[1] >= kSlack && w[2] >= kSlack && w[3] >= kSlack)
        {
            for (int k = 0; k < 4; ++k)
                weights[t[k]] = w[k];
            return weights;
        }
    }
    const Vector3f centre = Centroid(positions);
    const LightProbeData data = MakeProbeData(positions, inner);
    for (const LightProbeTetrahedron& cell : data.m_Tetrahedralization.m_Tetrahedra)
    {
        if (!cell.IsOuterCell())
            continue;
        const Vector3f a = positions[cell.probes[0]], b = positions[cell.probes[1]], c = positions[cell.probes[2]];
        const Vector3f n = Cross(b - a, c - a);
        const float scale = Dot(p - centre, n) / Dot(a - centre, n);
        if (scale < 1.0f)
            continue;
        const std::array<float, 3> w = TriangleCoordinates(a, b, c, centre + (p - centre) * (1.0f / scale));
        if (w[0] >= kSlack && w[1] >= kSlack && w[2] >= kSlack)
        {
            for (int k = 0; k < 3; ++k)
                weights[cell.probes[k]] = w[k];
            return weights;
        }
    }
    return weights;
}

// The probe weights of one cell's result spread over the probes.
inline std::vector<float> SpreadWeights(const LightProbeData& data, int32_t cellIndex, const float w[4])
{
    std::vector<float> weights(data.m_Positions.size(), 0.0f);
    const LightProbeTetrahedron& cell = data.m_Tetrahedralization.m_Tetrahedra[cellIndex];
    for (int k = 0; k < (cell.IsOuterCell() ? 3 : 4); ++k)
        weights[cell.probes[k]] += w[k];
    return weights;
}

// Default occlusion records and constant-term-only coefficients of the colours given.
inline void MakeConstantProbes(const std::vector<Vector3f>& colours, dynamic_array<SphericalHarmonicsL2>& coefficients,
                               dynamic_array<LightProbeOcclusion>& occlusion)
{
    coefficients.resize(colours.size());
    occlusion.resize(colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
    {
        coefficients[i] = SphericalHarmonicsL2();
        coefficients[i].Get(0, 0) = colours[i].x;
        coefficients[i].Get(1, 0) = colours[i].y;
        coefficients[i].Get(2, 0) = colours[i].z;
        occlusion[i] = LightProbeOcclusion();
    }
}

// Five probes: a triangle at z = 5 with an apex below it (z 4) and one above (z 6), two inner
// tetrahedra sharing the triangle.
inline std::vector<Vector3f> BipyramidPositions()
{
    return {Vector3f(-0.6f, -0.5f, 5.0f), Vector3f(0.6f, -0.5f, 5.0f), Vector3f(0.0f, 0.6f, 5.0f),
            Vector3f(0.0f, 0.0f, 4.0f), Vector3f(0.0f, 0.0f, 6.0f)};
}
inline std::vector<std::array<int32_t, 4>> BipyramidTetrahedra()
{
    return {{0, 1, 2, 3}, {0, 1, 2, 4}};
}
} // namespace LightProbeTestSupport
