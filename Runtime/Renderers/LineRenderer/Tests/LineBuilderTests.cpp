// Strip geometry: the vertex-count rules and bound, and the strips the builder writes (widths,
// colours, corners, caps, texture modes, directions and miters, loops, alignment and the lit layout).
#include "Runtime/Renderers/LineRenderer/LineBuilder.h"
#include "Runtime/Renderers/LineRenderer/LineParameters.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/Quaternionf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace LineBuilderTests
{
// Holds the reference that Create hands out and drops it at the end of the scope, so an ASSERT
// that leaves a test early still frees the block.
struct Params
{
    LineParameters* block = LineParameters::Create(kMemTest);
    ~Params() { block->Release(); }
    LineParameters* operator->() const { return block; }
    LineParameters& operator*() const { return *block; }
};

// Builds the strip in the identity view into NaN-filled memory one vertex longer than the count,
// checking the count was written exactly.
template <class Vertex>
std::vector<Vertex> Build(const LineParameters& p, const std::vector<Vector3f>& positions, bool loop,
                          const Matrix4x4f& view = Matrix4x4f())
{
    const LineVertexCounts counts = CalculateLineVertexCounts(static_cast<int32_t>(positions.size()), loop,
                                                              p.numCornerVertices, p.numCapVertices);
    std::vector<Vertex> out(counts.vertexCount + 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Vertex& v : out)
        v.position = Vector3f(nan, nan, nan);
    Matrix4x4f inverse = view;
    // Only the inverse is taken from this frame; the strip itself is built with the view as passed
    // in.
    const LineViewMatrices frame = CalculateLineViewMatrices(view, false, 0.0f);
    inverse = frame.viewToWorld;
    // For a loop, positionCount is one more than the array holds: the closing position is the
    // first point again, not a further element.
    BuildLineStrip(out.data(), p, view, inverse, positions.data(), nullptr, counts.positionCount, loop, 0.0f);
    // NaN stays until something is stored over it, so a finite x shows that the builder reached
    // this vertex. A NaN computed by the builder fails here too.
    for (uint64_t i = 0; i < counts.vertexCount; ++i)
        EXPECT_TRUE(std::isfinite(out[i].position.x)) << "vertex " << i << " written";
    EXPECT_TRUE(std::isnan(out.back().position.x)) << "nothing past the count";
    out.pop_back();
    return out;
}

void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(LineGeometryTest, VertexCountsFollowTheCornerCapAndLoopRules)
{
    struct Case
    {
        const char* name;
        int32_t positions;
        bool loop;
        int32_t corners;
        int32_t caps;
        int32_t positionCount;
        uint64_t vertexCount;
    };
    // Each position gives two vertices, each corner vertex two more at each turn, and each capped
    // end 2 * (caps + 2). The loop of 3 gains a closing position and turns at three points: 4 * 2
    // + 3 * 2 * 2 = 20. The open line of 4 turns at its two inner points and has two caps: 8 + 8 +
    // 2 * 8 = 32. A single position is counted but gives no vertices.
    const Case cases[] = {
        {"empty", 0, false, 0, 0, 0, 0},
        {"one position", 1, false, 3, 3, 1, 0},
        {"two positions", 2, false, 0, 0, 2, 4},
        {"loop of 3, 2 corner vertices", 3, true, 2, 0, 4, 20},
        {"loop ignores caps", 3, true, 0, 5, 4, 8},
        {"open 3, 1 cap vertex", 3, false, 0, 1, 3, 18},
        {"open 4, corners and caps", 4, false, 2, 2, 4, 8 + 2 * 2 * 2 + 4 * 2 + 8},
        {"negative corners count as none", 3, false, -4, 0, 3, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const LineVertexCounts counts = CalculateLineVertexCounts(c.positions, c.loop, c.corners, c.caps);
        EXPECT_EQ(counts.positionCount, c.positionCount);
        EXPECT_EQ(counts.vertexCount, c.vertexCount);
    }
    // One stored point is enough for a trail, while a line of one position gives no strip. With no
    // stored point the emitter alone makes none either.
    const LineVertexCounts trail = CalculateTrailVertexCounts(1, 0, 0);
    EXPECT_EQ(trail.positionCount, 2) << "the emitter leads a trail's point";
    EXPECT_EQ(trail.vertexCount, 4u);
    EXPECT_EQ(CalculateTrailVertexCounts(0, 0, 0).vertexCount, 0u);
}

TEST(LineGeometryTest, TheVertexBoundIsOneHundredMebibytesOfEitherLayout)
{
    // The bound is 104857600 bytes. The largest counts that fit take 104857584 bytes in both
    // layouts, 16 below it, so one more vertex of 24 or 52 bytes goes past.
    EXPECT_TRUE(FitsLineVertexBound(4369066, kLineVertexStride));
    EXPECT_FALSE(FitsLineVertexBound(4369067, kLineVertexStride));
    EXPECT_TRUE(FitsLineVertexBound(2016492, kLitLineVertexStride));
    EXPECT_FALSE(FitsLineVertexBound(2016493, kLitLineVertexStride));
}

// Points in front of the identity view (along -Z), where a line's left is +Y for a line along +X.
TEST(LineGeometryTest, AStraightLineTakesItsWidthsColoursAndTextureFromTheParameters)
{
    Params p;
    // Clears whatever keys the default curve has, so that the two added here alone shape the
    // width.
    p->widthCurve.RemoveKeys(0, p->widthCurve.GetKeyCount());
    p->widthCurve.AddKey(AnimationCurve::Key(0.0f, 0.2f));
    p->widthCurve.AddKey(AnimationCurve::Key(1.0f, 0.6f));
    // Straight segments put the curve at 0.4 halfway along, which the middle point's expected half
    // width relies on.
    p->widthCurve.SetAllSegmentsLinear();
    p->widthMultiplier = 2.0f;
    const GradientColorKey colors[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    p->colorGradient.SetColorKeys(colors, 2);
    const std::vector<LineVertex> v = Build<LineVertex>(*p, {Vector3f(0, 0, -5), Vector3f(1, 0, -5), Vector3f(2, 0, -5)}, false);
    ASSERT_EQ(v.size(), 6u);
    const float halfWidths[3] = {0.2f, 0.4f, 0.6f}; // curve 0.2..0.6 times 2, halved
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        ExpectNear(v[2 * i].position, Vector3f(float(i), -halfWidths[i], -5));
        ExpectNear(v[2 * i + 1].position, Vector3f(float(i), halfWidths[i], -5));
        EXPECT_FLOAT_EQ(v[2 * i].uv.x, 0.5f * i);
        EXPECT_EQ(v[2 * i].uv.y, 1.0f) << "the right side first";
        EXPECT_EQ(v[2 * i + 1].uv.y, 0.0f);
    }
    EXPECT_EQ(v[0].color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(v[5].color, ColorRGBA32(0, 0, 255, 255));
    // Halfway between the keys each channel is 127.5, so the tolerance of 1 accepts rounding
    // either way.
    EXPECT_NEAR(v[2].color.r, 128, 1);
    EXPECT_NEAR(v[2].color.b, 128, 1);
}

TEST(LineGeometryTest, TextureModesRunTheUCoordinateByLengthOrSegment)
{
    struct Case
    {
        LineTextureMode mode;
        std::vector<Vector3f> points;
        std::vector<float> u;
    };
    // The segments are uneven on purpose, 1 and 2 long, so that modes going by length and modes
    // going by segment give different values at the middle point.
    const std::vector<Vector3f> three = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(3, 0, 0)};
    const std::vector<Vector3f> five = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(3, 0, 0), Vector3f(4, 0, 0),
                                        Vector3f(7, 0, 0)};
    // At the middle of the three points, Stretch gives the length so far over the total, 1 / 3;
    // Tile the length itself, 1; DistributePerSegment the point's index over the segment count, 1
    // / 2; RepeatPerSegment the index, 1. The five points show that the index keeps counting
    // whatever the lengths: the last one lies at 7 but has u = 4.
    const Case cases[] = {{LineTextureMode::Stretch, three, {0.0f, 1.0f / 3.0f, 1.0f}},
                          {LineTextureMode::Tile, three, {0.0f, 1.0f, 3.0f}},
                          {LineTextureMode::DistributePerSegment, three, {0.0f, 0.5f, 1.0f}},
                          {LineTextureMode::RepeatPerSegment, three, {0.0f, 1.0f, 2.0f}},
                          {LineTextureMode::RepeatPerSegment, five, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Params p;
        p->textureMode = static_cast<int32_t>(c.mode);
        const std::vector<LineVertex> v = Build<LineVertex>(*p, c.points, false);
        for (size_t i = 0; i < c.u.size(); ++i)
        {
            EXPECT_FLOAT_EQ(v[2 * i].uv.x, c.u[i]);
            EXPECT_FLOAT_EQ(v[2 * i + 1].uv.x, c.u[i]);
        }
    }
}

TEST(LineGeometryTest, CornersFanAroundTheInnerCornerAndCapsAroundTheirEndPoint)
{
    Params p;
    p->numCornerVertices = 4;
    p->numCapVertices = 3;
    p->widthMultiplier = 0.4f;
    // Half of the 0.4 width; the offsets and radii below are multiples of it.
    const float h = 0.2f;
    const Vector3f start(0, 0, -1), corner(1, 0, -1), end(1, 1, -1);
    const std::vector<LineVertex> v = Build<LineVertex>(*p, {start, corner, end}, false);
    // Three cap vertices and the two ends of the half circle make five rim vertices, each paired
    // with the end point.
    const size_t capVertices = 2 * (3 + 2);
    // Between the caps lie the start's pair, the turn's own pair with one more for each of its 4
    // corner vertices, and the end's pair: 10 + 2 + 10 + 2 + 10 = 34.
    ASSERT_EQ(v.size(), capVertices + 2 + 2 * (4 + 1) + 2 + capVertices);
    // The start cap: rim vertices from the left side behind the point to its right, each beside the point.
    for (size_t i = 0; i < capVertices; i += 2)
    {
        EXPECT_NEAR(Magnitude(v[i].position - start), h, 1e-5f) << "rim " << i;
        EXPECT_LE(v[i].position.x, 1e-5f) << "behind the start";
        ExpectNear(v[i + 1].position, start);
        EXPECT_FLOAT_EQ(v[i + 1].uv.y, 0.5f);
    }
    // Five rim vertices over half a circle stand 45° apart, so the third, v[4], points straight
    // back along the line.
    ExpectNear(v[0].position, Vector3f(0, h, -1));
    ExpectNear(v[4].position, Vector3f(-h, 0, -1));
    ExpectNear(v[capVertices - 2].position, Vector3f(0, -h, -1));
    // A left turn: the outer vertices (v = 1) sweep at the full width around the inner corner (v = 0).
    const size_t first = capVertices + 2;
    // The left edges of the two segments, y = h and x = 1 - h, meet here. The outer vertices make
    // a quarter turn about this point, from straight below it to straight right of it.
    const Vector3f inner(1 - h, h, -1);
    for (size_t i = first; i < first + 10; i += 2)
    {
        EXPECT_NEAR(Magnitude(v[i].position - inner), 2 * h, 1e-5f) << "corner vertex " << i;
        EXPECT_EQ(v[i].uv.y, 1.0f);
        ExpectNear(v[i + 1].position, inner);
    }
    ExpectNear(v[first].position, Vector3f(1 - h, -h, -1));
    ExpectNear(v[first + 8].position, Vector3f(1 + h, h, -1));
    // The end cap sweeps past the last point, from its left to its right.
    const size_t endCap = v.size() - capVertices;
    // The line now runs along +Y, so its left is -X. In this cap the rim vertex is the second of
    // its pair, unlike in the start cap: the sweep begins at endCap + 1, is at the top at endCap +
    // 5 and ends on the strip's last vertex.
    ExpectNear(v[endCap - 2].position, Vector3f(1 + h, 1, -1));
    ExpectNear(v[endCap + 1].position, Vector3f(1 - h, 1, -1));
    ExpectNear(v[endCap + 5].position, Vector3f(1, 1 + h, -1));
    ExpectNear(v[v.size() - 1].position, Vector3f(1 + h, 1, -1));
}

TEST(LineGeometryTest, DirectionsAndMitersFollowTheEdgeCasesOfTheirPoints)
{
    // The second segment's heading, measured from the first one's: a turn of 160° almost doubles
    // back.
    const float c160 = std::cos(160.0f * 3.14159265f / 180.0f);
    const float s160 = std::sin(160.0f * 3.14159265f / 180.0f);
    struct Case
    {
        const char* name;
        std::vector<Vector3f> points;
        float widthMultiplier;
        size_t vertex;   // the checked pair's first vertex
        Vector3f right;  // where it lies
        Vector3f left;   // the pair's second vertex
        float offset;    // or, when above 0, only its distance from the pair's point
    };
    const float h = 0.1f;
    // In the first case the last segment is 0.0005 long, too short to give a direction, so the
    // last pair still lies across +X. Identical points are treated as a line along +X as well. At
    // a 160° turn an unlimited miter would reach 1 / cos(80°), about 5.76 half widths; it stops at
    // 3, which is 0.3 here. With segments only 0.1 long it falls back to one half width, 0.1.
    const Case cases[] = {
        {"a repeated last point keeps the previous direction", {Vector3f(0, 0, -1), Vector3f(1, 0, -1), Vector3f(1, 0.0005f, -1)},
         0.2f, 4, Vector3f(1, 0.0005f - h, -1), Vector3f(1, 0.0005f + h, -1), 0.0f},
        {"identical points take the fixed direction", {Vector3f(2, 3, -1), Vector3f(2, 3, -1), Vector3f(2, 3, -1)},
         0.2f, 0, Vector3f(2, 3 - h, -1), Vector3f(2, 3 + h, -1), 0.0f},
        {"a sharp turn limits the miter to three half widths", {Vector3f(0, 0, -1), Vector3f(10, 0, -1), Vector3f(10 + 10 * c160, 10 * s160, -1)},
         0.2f, 2, Vector3f(), Vector3f(), 3 * h},
        {"on short segments to the half width", {Vector3f(0, 0, -1), Vector3f(0.1f, 0, -1), Vector3f(0.1f + 0.1f * c160, 0.1f * s160, -1)},
         0.2f, 2, Vector3f(), Vector3f(), h},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Params p;
        p->widthMultiplier = c.widthMultiplier;
        const std::vector<LineVertex> v = Build<LineVertex>(*p, c.points, false);
        ASSERT_EQ(v.size(), 2 * c.points.size());
        if (c.offset > 0.0f)
        {
            // Without corners or caps each point has exactly one pair, so vertex 2 belongs to
            // point 1, the turn.
            const Vector3f& point = c.points[c.vertex / 2];
            EXPECT_NEAR(Magnitude(v[c.vertex].position - point), c.offset, 1e-4f);
            EXPECT_NEAR(Magnitude(v[c.vertex + 1].position - point), c.offset, 1e-4f);
            continue;
        }
        ExpectNear(v[c.vertex].position, c.right);
        ExpectNear(v[c.vertex + 1].position, c.left);
    }
}

// A trail's points come with width factors (0 closes the ribbon at a point); a shadow caster's strip
// moves away from the viewer by its width times the bias.
TEST(LineGeometryTest, WidthFactorsScaleEachPointAndTheBiasMovesItAwayFromTheViewer)
{
    Params p;
    p->widthMultiplier = 0.5f;
    const std::vector<Vector3f> positions = {Vector3f(0, 0, -2), Vector3f(1, 0, -2), Vector3f(2, 0, -2)};
    const float factors[3] = {1.0f, 2.0f, 0.0f};
    std::vector<LineVertex> v(6);
    const Matrix4x4f identity;
    // Called directly because Build passes neither width factors nor a bias.
    BuildLineStrip(v.data(), *p, identity, identity, positions.data(), factors, 3, false, 0.5f);
    // The width is 0.5 * 1, so the vertices lie 0.25 to each side and move back by 0.5 * 0.5 =
    // 0.25.
    ExpectNear(v[0].position, Vector3f(0, -0.25f, -2.25f));
    ExpectNear(v[1].position, Vector3f(0, 0.25f, -2.25f));
    // Factor 2 doubles the width to 1 and with it the shift, to 0.5. The shift runs along the
    // view's depth axis and not along the ray from the viewer, so x stays at 1.
    ExpectNear(v[2].position, Vector3f(1, -0.5f, -2.5f));
    ExpectNear(v[3].position, Vector3f(1, 0.5f, -2.5f));
    // A factor of 0 takes away both the width and the shift, and the two vertices meet on the
    // point itself.
    ExpectNear(v[4].position, positions[2]);
    ExpectNear(v[5].position, positions[2]);
}

TEST(LineGeometryTest, ALoopWritesItsSeamOnceAndClosesOnItsFirstPair)
{
    Params p;
    const std::vector<Vector3f> square = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    // Both forms are needed because corner vertices change what is written at the seam: the square
    // gives 5 * 2 = 10 vertices without them and 10 + 4 * 2 * 3 = 34 with three.
    for (int32_t corners : {0, 3})
    {
        SCOPED_TRACE(corners);
        p->numCornerVertices = corners;
        const std::vector<LineVertex> v = Build<LineVertex>(*p, square, true);
        ASSERT_EQ(v.size(), CalculateLineVertexCounts(4, true, corners, 0).vertexCount);
        // The strip ends where it began: the closing pair meets the opening pair.
        ExpectNear(v[v.size() - 2].position, v[0].position);
        ExpectNear(v[v.size() - 1].position, v[1].position);
        // The opening and closing pairs share their place but not their u, 0 against 1, so the
        // strip needs a closing pair of its own.
        EXPECT_EQ(v[0].uv.x, 0.0f);
        EXPECT_FLOAT_EQ(v.back().uv.x, 1.0f);
    }
}

TEST(LineGeometryTest, TransformZStripsLieInTheTransformPlaneAndLitVerticesCarryNormalAndTangent)
{
    Params p;
    p->alignment = static_cast<int32_t>(LineAlignment::TransformZ);
    // The flag makes the builder write the 52-byte layout, so the output has to be an array of
    // LitLineVertex.
    p->generateLightingData = true;
    Matrix4x4f world;
    world.SetTRS(Vector3f(3, 2, 1), Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f), Vector3f(1, 1, 1)); // 90° about Y
    const LineViewMatrices frame = CalculateTransformZMatrices(world, 0.5f);
    // Takes local positions to world space and then into the frame, so the points below can stay
    // in the transform's own space. The builder's output is in world space, through viewToWorld.
    Matrix4x4f local = frame.worldToView;
    local *= world;
    const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(2, 0, 0)};
    std::vector<LitLineVertex> v(4);
    BuildLineStrip(v.data(), *p, local, frame.viewToWorld, positions.data(), nullptr, 2, false, 0.0f);
    Matrix4x4f toLocal;
    ASSERT_TRUE(InvertAffineMatrix(world, &toLocal));
    for (const LitLineVertex& vertex : v)
    {
        // Brought back into local space, each vertex must have z = 0, wherever the transform
        // stands or turns.
        EXPECT_NEAR(toLocal.MultiplyPoint3(vertex.position).z, 0.0f, 1e-5f) << "in the transform's X-Y plane";
        // The normal may point either way along the transform's Z; only the axis is checked.
        EXPECT_NEAR(std::fabs(Dot(vertex.normal, world.GetAxis(2))), 1.0f, 1e-5f);
        // The tangent runs along the line, which here is the transform's X axis.
        ExpectNear(Vector3f(vertex.tangent.x, vertex.tangent.y, vertex.tangent.z), world.GetAxis(0));
        EXPECT_EQ(vertex.tangent.w, 1.0f);
    }
    EXPECT_NEAR(Magnitude(v[0].position - v[1].position), 1.0f, 1e-5f) << "the width across the local Y axis";
}
} // namespace LineBuilderTests

namespace LineBuilderTests
{
TEST(LineGeometryTest, ViewFramesShiftOrthographicViewsAndGiveZeroAxesForADegenerateTransform)
{
    Matrix4x4f camera;
    camera.SetTranslate(Vector3f(1, 2, 3));
    const LineViewMatrices perspective = CalculateLineViewMatrices(camera, false, 0.3f);
    ExpectNear(perspective.worldToView.MultiplyPoint3(Vector3f(0, 0, 0)), Vector3f(1, 2, 3));
    // An orthographic view is moved along z by the near plane, 3 + 0.3 = 3.3, while the
    // perspective one above ignores that argument. The inverse has to include the same shift, or
    // the strip would land 0.3 off in world space.
    const LineViewMatrices orthographic = CalculateLineViewMatrices(camera, true, 0.3f);
    ExpectNear(orthographic.worldToView.MultiplyPoint3(Vector3f(0, 0, 0)), Vector3f(1, 2, 3.3f));
    ExpectNear(orthographic.viewToWorld.MultiplyPoint3(Vector3f(1, 2, 3.3f)), Vector3f(0, 0, 0));

    Matrix4x4f world;
    world.SetTRS(Vector3f(4, 5, 6), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    const LineViewMatrices frame = CalculateTransformZMatrices(world, 0.5f);
    // The step back is measured in the scaled axis, not in world units: 1.5 * 2 = 3, which puts
    // the frame at z = 3.
    ExpectNear(frame.viewToWorld.GetPosition(), Vector3f(4, 5, 6) - Vector3f(0, 0, 2) * 1.5f);
    ExpectNear(frame.viewToWorld.GetAxis(2), Vector3f(0, 0, -2)); // the frame looks along the transform's Z
    // An asymmetric point taken to world space and back shows that the two matrices are inverses,
    // scale included.
    ExpectNear(frame.worldToView.MultiplyPoint3(frame.viewToWorld.MultiplyPoint3(Vector3f(1, 2, 3))), Vector3f(1, 2, 3));

    // A scale of 0 has no inverse. The axes must then come out as zeros, since a NaN or an
    // infinity would fail the comparison and would spread into each vertex built with the frame.
    Matrix4x4f collapsed;
    collapsed.SetTRS(Vector3f(4, 5, 6), Quaternionf(0, 0, 0, 1), Vector3f(0, 0, 0));
    const LineViewMatrices degenerate = CalculateTransformZMatrices(collapsed, 0.0f);
    for (int axis = 0; axis < 3; ++axis)
        ExpectNear(degenerate.worldToView.GetAxis(axis), Vector3f(0, 0, 0));
}
} // namespace LineBuilderTests
