#pragma once
// The strip geometry of lines and trails: the vertex-count rules, the vertex bound, the view frame
// the strip is built in, and the builder that writes one strip's vertices (world space) from a
// LineParameters block and a list of points.
// Threads: pure functions of their arguments; the builder runs on geometry-job workers.
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

#include <cstdint>

class LineParameters;

// Vertex layouts, written in world space.
struct LineVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
struct LitLineVertex
{
    Vector3f position;
    Vector3f normal;
    Vector4f tangent; // w = 1
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(LineVertex) == 24 && sizeof(LitLineVertex) == 52, "the strip layouts the draw declares");

constexpr uint32_t kLineVertexStride = sizeof(LineVertex);
constexpr uint32_t kLitLineVertexStride = sizeof(LitLineVertex);
// The most vertex bytes one strip may take.
constexpr uint64_t kMaxLineVertexBytes = 100ull * 1024 * 1024;

struct LineVertexCounts
{
    int32_t positionCount = 0; // points built, a loop's closing repeat included
    uint64_t vertexCount = 0;  // 0: nothing to draw
};

// A strip is one triangle strip of vertex pairs, one pair a point (left vertex first, v = 0; right, v = 1).
// Each interior corner adds numCornerVertices pairs turning from the incoming side to the outgoing one;
// each end of an open strip with numCapVertices > 0 adds numCapVertices + 2 pairs of a round cap whose
// first (start) or last (end) pair meets at the tip. A loop repeats its first point at the end and turns
// its join like any corner.
// A line of storedPositions points; fewer than 2 build nothing.
LineVertexCounts CalculateLineVertexCounts(int32_t storedPositions, bool loop, int32_t cornerVertices,
                                           int32_t capVertices);
// A trail of storedPoints points, led by its emitter's position.
LineVertexCounts CalculateTrailVertexCounts(int32_t storedPoints, int32_t cornerVertices, int32_t capVertices);
inline uint32_t GetLineVertexStride(bool lightingData)
{
    return lightingData ? kLitLineVertexStride : kLineVertexStride;
}
// vertexCount × stride within kMaxLineVertexBytes.
inline bool FitsLineVertexBound(uint64_t vertexCount, uint32_t stride)
{
    return vertexCount <= kMaxLineVertexBytes / stride;
}

struct LineViewMatrices
{
    Matrix4x4f worldToView;
    Matrix4x4f viewToWorld;
};
// The side of a segment is perpendicular to it and to the view frame's Z axis: facing the camera in the
// camera's frame, lying in the transform's X-Y plane in the transform-Z frame.
// The camera's frame: an orthographic view is moved by (0, 0, near) first; the inverse is affine.
LineViewMatrices CalculateLineViewMatrices(const Matrix4x4f& worldToView, bool orthographic, float nearPlane);
// The transform-Z frame of a renderer: view-to-world (X, Y, -Z, P - Z (1 + halfExtent)) of its
// world matrix, and its inverse (a general inverse when the axes' determinant is at most 1e-6; zero
// axes when they are degenerate).
LineViewMatrices CalculateTransformZMatrices(const Matrix4x4f& localToWorld, float largestHalfExtent);

// Writes exactly CalculateLineVertexCounts(...).vertexCount vertices (of the parameters' layout) for
// positionCount points; a loop's point positionCount - 1 is read as point 0. widthFactors, when not
// null, scales each point's width. Each point moves along the view frame's -Z by width × shadowBias.
void BuildLineStrip(void* output, const LineParameters& parameters, const Matrix4x4f& worldToView,
                    const Matrix4x4f& viewToWorld, const Vector3f* positions, const float* widthFactors,
                    int32_t positionCount, bool loop, float shadowBias);
