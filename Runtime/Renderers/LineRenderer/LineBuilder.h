#pragma once
// The ribbon geometry of lines, trails and particle trails: the vertex-count rules, the vertex bound,
// the view frame the ribbon is built in, and the one builder that writes a ribbon's vertices from a
// LineParameters block and a list of points (point preparation, colour, and the two vertex writers,
// which particle trails call directly).
// Threads: pure functions of their arguments; the builder runs on geometry-job workers.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Gradient;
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

// A strip is one triangle strip of vertex pairs, one pair a point (its right vertex first, v = 1; its
// left, v = 0). Each interior corner adds numCornerVertices pairs fanned around the corner's inner
// side; each end of an open strip with numCapVertices > 0 adds numCapVertices + 2 pairs of a round cap
// fanned around the end point. A loop repeats its first point at the end and writes its seam once.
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

// One entry of a build: a point in build space and what the ribbon needs at it.
struct LineBuildPoint
{
    Vector3f point;
    float segmentLength;  // from the previous point; 0 where no counted segment ends
    float relativeLength; // the segment's x-y length over twice the width multiplier
    Vector2f side;        // unit, from the line to its left in the x-y plane
    Vector2f miter;       // of interior point (index + 1): its offset direction, length 1 or more
};

// The temporary record of one build. An open line of c points has c entries; a loop c + 2: the last
// real point first, the points (the closing repeat included), then the second point again, so every
// real point has a neighbour on both sides.
struct LineBuildData
{
    explicit LineBuildData(MemLabelId label) : entries(label) {}
    dynamic_array<LineBuildPoint> entries;
    int32_t alignment = 0; // a LineAlignment
    bool loop = false;
};

// Fills the entries from pointCount positions (a loop's position pointCount - 1 is read as position 0)
// transformed by buildSpace; returns the line's total length, at least 1e-6.
float PrepareLinePoints(LineBuildData& data, const Matrix4x4f& buildSpace, const Vector3f* positions,
                        int32_t pointCount, float widthMultiplier);
// The gradient's colour at t, each channel clamped to 0..1, scaled to 255 and rounded.
ColorRGBA32 EvaluateLineColor(const Gradient& gradient, float t);
// One vertex at the cursor, position (and the lit layout's normal and tangent) through the output
// matrix: the normal its third column, the tangent its first two columns applied to (side.y, -side.x).
void WriteLineVertexPlain(uint8_t*& cursor, const Matrix4x4f& output, const Vector3f& position, ColorRGBA32 color,
                          float u, const Vector2f& side, float v);
void WriteLineVertexLit(uint8_t*& cursor, const Matrix4x4f& output, const Vector3f& position, ColorRGBA32 color,
                        float u, const Vector2f& side, float v);

// Writes exactly CalculateLineVertexCounts(...).vertexCount vertices (of the parameters' layout) for
// pointCount points at the cursor and advances it; a loop's point pointCount - 1 is read as point 0.
// widthFactors, when not null, scales each point's width. Each point moves along the build frame's -Z
// (away from the viewer) by width × bias.
void BuildLineGeometry(uint8_t*& cursor, const LineParameters& parameters, const Matrix4x4f& buildSpace,
                       const Matrix4x4f& output, const Vector3f* positions, const float* widthFactors,
                       int32_t pointCount, bool loop, float bias);
// BuildLineGeometry from the start of output, for callers without a cursor.
void BuildLineStrip(void* output, const LineParameters& parameters, const Matrix4x4f& worldToView,
                    const Matrix4x4f& viewToWorld, const Vector3f* positions, const float* widthFactors,
                    int32_t positionCount, bool loop, float shadowBias);
