#pragma once
// AlphaOutlineGenerator: the outlines of the opaque area of a block of RGBA pixels, in pixel units (x to
// the right, y growing with the row index), and their triangulation through the tessellator into a vertex
// list and 16-bit indices. Pushing outlines out and holes in keeps every opaque pixel inside what is drawn.
// Threads: any; one generator on one thread at a time.
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// One point of a contour with what decimation keeps of it.
struct OutlineVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float nx = 0.0f; // the vertex normal, pointing away from the solid pixels
    float ny = 0.0f;
    int32_t convexity = 0;       // +1 or -1
    float accumulatedCost = 0.0f; // removal costs of the neighbours removed through this vertex
    float cost = 0.0f;            // removal cost; -1: cannot be removed now
    float shift = 0.0f;           // how far the neighbours move when this vertex is removed
};

// A bit per pixel corner, row-major. Out-of-range coordinates test false and are never written.
class OutlineVertexGrid
{
public:
    void Reset(int32_t width, int32_t height);
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    bool Test(int32_t x, int32_t y) const;
    void Set(int32_t x, int32_t y);
    void Toggle(int32_t x, int32_t y);
    void Clear(int32_t x, int32_t y);
    // The first set bit at or after the row-major index; false when none is left.
    bool FindFirstSet(size_t from, int32_t& x, int32_t& y) const;

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    dynamic_array<uint64_t> m_Bits{kMemDefault};
};

// The mode of OutlineContour::Decimate: edge collapse; any other value refines farthest points.
constexpr int32_t kOutlineEdgeCollapse = 1;

class OutlineContour
{
public:
    static constexpr int32_t kSolid = '+';
    static constexpr int32_t kHole = '-';

    // Keeps the corners and the points that stand out between them, computes normals, pushes every
    // point out by offset along its normal and records the bounds; the result is the simplified points.
    void Simplify(float offset);
    // Stores the image size and recomputes the bounds from the points (contours made from point lists).
    void SetImageSize(int32_t width, int32_t height);
    // Back to the simplified points, then reduced by the fraction detail of them (clamped to [0, 1]),
    // by edge collapse (kOutlineEdgeCollapse, then solid contours are clipped to their bounds) or by
    // farthest-point refinement.
    void Decimate(int32_t mode, float detail);
    // One edge-collapse removal; false when no vertex could be removed (fewer than 5 points, or every
    // candidate would make the outline cross itself).
    bool RemoveCheapest();
    // Sutherland-Hodgman against the bounds; points on a boundary are inside.
    void ClipToBounds();
    void RoundToPixels();

    dynamic_array<OutlineVertex> points{kMemDefault};
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t kind = kSolid;
    float area = 0.0f; // absolute traced area
    float bounds[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // minimum x, minimum y, maximum x, maximum y
    dynamic_array<OutlineVertex> simplified{kMemDefault};
    dynamic_array<int32_t> dirty{kMemDefault};

private:
    void ComputeBounds();
    void UpdateNormal(int32_t index);
    void UpdateConvexity(int32_t index);
    void UpdateCost(int32_t index);
    bool IsRemovable(int32_t index) const;
    void RefineFarthestPoints(int32_t target);
};

class AlphaOutlineGenerator
{
public:
    static constexpr int32_t kMaxExtrude = 32;

    // pixels: width x height RGBA pixels of 4 bytes, row after row. A pixel is solid when its alpha
    // exceeds alphaThreshold; extrude (clamped to 0..32) dilates the solid set by city-block distance;
    // detail is the fraction of points to remove, a negative value asks for automatic detail (which also
    // drops holes smaller than a quarter of the block); offset pushes outlines out along their normals.
    // Replaces the contours of an earlier call. A grid of pixel corners is built from the pixels whose alpha
    // passes the threshold (dilated by the extrude), its boundaries are traced one after another (solid
    // outlines '+' run with positive area, holes '-' with negative area), each is simplified to its corners
    // and the points that matter between them, pushed out along its normals by the offset, decimated to the
    // level of detail asked for (edge collapse, which never lets an outline cross itself and never shrinks
    // it, or farthest-point refinement), clipped to its bounds in the edge-collapse mode and rounded to
    // whole pixels.
    void Generate(const uint8_t* pixels, int32_t width, int32_t height, uint8_t alphaThreshold, bool holeDetection,
                  int32_t extrude, int32_t mode, float detail, float offset);
    // A contour made from a point list (a given outline), its kind taken from its orientation.
    void AddContour(const Vector2f* points, size_t count, int32_t imageWidth, int32_t imageHeight);
    void Clear() { m_Contours.clear(); }

    size_t GetContourCount() const { return m_Contours.size(); }
    const OutlineContour& GetContour(size_t index) const { return m_Contours[index]; }
    // The rectangle spanning every contour's bounds; false without contours.
    bool GetBounds(Rectf& out) const;
    // Contour index without its near-collinear points (within 0.0001 of the segment of its neighbours).
    void GetCleanContour(size_t index, dynamic_array<Vector2f>& out) const;
    // Every contour's clean copy, tessellated with the non-zero winding rule into triangles: vertices
    // within 0.00001 of each other are one, counter-clockwise index triples; with round every vertex is
    // taken to the nearest whole pixel. Both outputs are emptied first and stay empty when the
    // tessellator refuses the contours or more than 65535 vertices would be needed.
    void Triangulate(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices, bool round) const;

private:
    void BuildMask(const uint8_t* pixels, int32_t width, int32_t height, uint8_t alphaThreshold, int32_t extrude);
    // Traces, erases and returns the contour starting at the working grid's first set corner at or
    // after the index; false when none is left.
    bool TraceNextContour(size_t& searchFrom, OutlineContour& contour);
    void EraseContour(const OutlineContour& contour);

    dynamic_array<OutlineContour> m_Contours{kMemDefault};
    OutlineVertexGrid m_Mask;    // the corners of the solid pixels
    OutlineVertexGrid m_Working; // the corners left to trace
};
