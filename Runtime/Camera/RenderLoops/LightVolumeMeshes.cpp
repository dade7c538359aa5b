/*
 * Generates simple light-volume meshes and a cube from code instead of loading them. A shape of
 * positions and triangle indices is built, a sphere is optionally subdivided and then scaled
 * outward, and the shape and its normals are written into the caller's mesh. Subdivision puts its
 * new corners on the unit sphere, so the outward scaling has to follow it. The cube is assembled
 * separately because each of its faces needs its own corners to carry a flat normal.
 */
#include "Runtime/Camera/RenderLoops/LightVolumeMeshes.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Vector3f.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace LightVolumeMeshesCpp
{
// A triangle list: each run of three indices names the corners of one triangle in positions.
struct Shape
{
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
};

Vector3f Normalized(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back unchanged instead of dividing by zero. The pyramid's apex at the
    // origin therefore gets a zero normal.
    return length > 0.0f ? v * (1.0f / length) : v;
}

Shape Icosahedron()
{
    // The golden ratio, about 1.618. A corner such as (-1, t, 0) has length 1.902 and normalizes
    // to about (-0.526, 0.851, 0).
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    Shape shape;
    const float corners[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                  {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (const auto& c : corners)
        shape.positions.push_back(Normalized(Vector3f(c[0], c[1], c[2])));
    // Twenty triangles: five around corner 0, five next to them, five around the opposite corner 3
    // and the five that close the ring.
    shape.indices = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
                     3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    return shape;
}

// Each triangle into four, the new corners on the unit sphere.
Shape Subdivided(const Shape& coarse)
{
    Shape fine;
    fine.positions = coarse.positions;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
    auto middle = [&](uint32_t a, uint32_t b) {
        // The two triangles at an edge walk it in opposite directions, so the key is sorted to let
        // both find the same middle. Subdividing the icosahedron thus adds one corner for each of
        // its 30 edges, giving 42 positions and 80 triangles.
        const auto key = std::make_pair(std::min(a, b), std::max(a, b));
        const auto found = middles.find(key);
        if (found != middles.end())
            return found->second;
        const uint32_t index = static_cast<uint32_t>(fine.positions.size());
        fine.positions.push_back(Normalized((fine.positions[a] + fine.positions[b]) * 0.5f));
        middles.emplace(key, index);
        return index;
    };
    for (size_t i = 0; i + 2 < coarse.indices.size(); i += 3)
    {
        const uint32_t a = coarse.indices[i], b = coarse.indices[i + 1], c = coarse.indices[i + 2];
        const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
        // Three corner triangles and the central one, all wound the same way as the coarse
        // triangle.
        fine.indices.insert(fine.indices.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    return fine;
}

// Pushed out so that every face lies at least at distance 1 from the centre.
void CircumscribeUnitSphere(Shape& shape)
{
    // Starting at 1 means the scaling can only push corners outward, never pull them in.
    float nearest = 1.0f;
    for (size_t i = 0; i + 2 < shape.indices.size(); i += 3)
    {
        // The centroid is the face's nearest point to the centre only when the triangle is
        // equilateral. That holds for the icosahedron and for the central triangles of its
        // subdivision, which lie nearest, so the minimum is right for both. The icosahedron gives
        // about 0.795, hence a scale of about 1.26.
        const Vector3f centre = (shape.positions[shape.indices[i]] + shape.positions[shape.indices[i + 1]] +
                                 shape.positions[shape.indices[i + 2]]) *
                                (1.0f / 3.0f);
        nearest = std::min(nearest, std::sqrt(centre.x * centre.x + centre.y * centre.y + centre.z * centre.z));
    }
    for (Vector3f& position : shape.positions)
        position = position * (1.0f / nearest);
}

Shape Pyramid()
{
    Shape shape;
    shape.positions = {Vector3f(0, 0, 0), Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1)};
    // Four sides that meet at the apex, then two triangles for the base.
    shape.indices = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 1, 2, 3, 1, 3, 4};
    return shape;
}

void Fill(Mesh& mesh, const Shape& shape, const std::vector<Vector3f>& normals)
{
    mesh.SetVertices(shape.positions.data(), shape.positions.size());
    mesh.SetNormals(normals.data(), normals.size());
    mesh.SetIndices(shape.indices.data(), shape.indices.size(), 0, MeshTopology::Triangles);
    mesh.RecalculateBounds();
}
} // namespace LightVolumeMeshesCpp

void BuildLightVolumeMesh(LightVolumeMesh kind, Mesh& mesh)
{
    using namespace LightVolumeMeshesCpp;
    Shape shape = kind == LightVolumeMesh::Pyramid      ? Pyramid()
                  : kind == LightVolumeMesh::FineSphere ? Subdivided(Icosahedron())
                                                        : Icosahedron();
    // The pyramid is left out because the scaling would move its base from z = 1 to about 1.06.
    if (kind != LightVolumeMesh::Pyramid)
        CircumscribeUnitSphere(shape);
    std::vector<Vector3f> normals;
    for (const Vector3f& position : shape.positions)
        normals.push_back(Normalized(position));
    mesh.SetName(GetLightVolumeMeshName(kind));
    Fill(mesh, shape, normals);
}

void BuildUnitCubeMesh(Mesh& mesh)
{
    using namespace LightVolumeMeshesCpp;
    Shape shape;
    std::vector<Vector3f> normals;
    for (int32_t axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f})
        {
            Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
            n[axis] = side;
            u[(axis + 1) % 3] = 1.0f;
            // Giving v the sign of the side makes the cross product of u and v equal n on both
            // sides, so opposite faces are both wound relative to their outward normal. For axis 0
            // and side -1, (0, 1, 0) x (0, 0, -1) is (-1, 0, 0).
            v[(axis + 2) % 3] = side;
            const uint32_t first = static_cast<uint32_t>(shape.positions.size());
            for (const auto& [a, b] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
            {
                // Corners are combined at coordinates of -1 and 1 and halved to give edges of
                // length 1. The six faces make 24 vertices, none shared between faces.
                shape.positions.push_back((n + u * a + v * b) * 0.5f);
                normals.push_back(n);
            }
            shape.indices.insert(shape.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
        }
    mesh.SetName("Cube");
    Fill(mesh, shape, normals);
}
