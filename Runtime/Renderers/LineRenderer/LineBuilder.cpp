/*
 * Turns a list of positions into the vertices of a flat ribbon, two per step along the line, for
 * use as a strip. Points are first moved into a build space where the ribbon is laid out in x and
 * y; there each segment gets a side direction and each bend a miter. The vertices are then written
 * in order through an output matrix that leads back out, with caps and rounded corners as extra
 * pairs. The count functions give the number of vertices this writes, so a change to the pairs
 * written must be made in both places.
 */
#include "Runtime/Renderers/LineRenderer/LineBuilder.h"

#include "Runtime/Renderers/LineRenderer/LineParameters.h"
#include "Runtime/Math/GradientEvaluation.h"
#include "Runtime/Math/MatrixInverse.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>

namespace LineBuilderCpp
{
uint64_t CapVertices(int32_t capVertices)
{
    // Both caps together: each writes capVertices + 2 pairs, so 3 gives 5 pairs or 10 vertices per
    // cap, and 4 * 3 + 8 = 20.
    return capVertices > 0 ? 4ull * static_cast<uint64_t>(capVertices) + 8 : 0;
}

// A squared length, so segments shorter than 0.001 give no direction.
constexpr float kMinDirectionSqr = 1e-6f;
constexpr float kMaxSlope = 100000.0f;

Vector2f XY(const Vector3f& v)
{
    return Vector2f(v.x, v.y);
}

Vector2f Rotate(const Vector2f& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Vector2f(v.x * c - v.y * s, v.x * s + v.y * c);
}

Vector2f NormalizeOrKeep(const Vector2f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v * (1.0f / length) : v;
}

// At least 0.01 away from 0, keeping the sign (0 counts as positive).
float AwayFromZero(float value)
{
    if (std::fabs(value) >= 0.01f)
        return value;
    return value < 0.0f ? -0.01f : 0.01f;
}

// Towards the left of the direction as seen from the frame's origin (view) or along -Z (transform Z).
// A point on the view plane counts as in front, the side of every visible point.
Vector2f SideDirection(const Vector3f& direction, const Vector3f& point, bool transformZ)
{
    const float z = transformZ ? -1.0f : (point.z <= 0.0f ? -AwayFromZero(-point.z) : AwayFromZero(point.z));
    const Vector3f toPoint(AwayFromZero(point.x), AwayFromZero(point.y), z);
    // With transform Z, a direction of (1, 0, 0) gives the side (0, 1).
    const Vector3f cross = Cross(direction, toPoint);
    return NormalizeOrKeep(Vector2f(cross.x, cross.y));
}

// Slope of the line perpendicular to a side, within ±kMaxSlope.
float OffsetSlope(const Vector2f& side)
{
    // A side along x has a vertical offset line, whose slope is replaced by the limit with the
    // sign the quotient tends to for a small positive y. A zero side gives slope 0.
    if (side.y == 0.0f)
        return side.x > 0.0f ? -kMaxSlope : (side.x < 0.0f ? kMaxSlope : 0.0f);
    return std::clamp(-side.x / side.y, -kMaxSlope, kMaxSlope);
}

// Where the offset lines of two sides meet, falling back to -s1 for nearly equal or opposite sides, at
// most limit long.
Vector2f MiterOf(const Vector2f& s1, const Vector2f& s2, float limit)
{
    // The result is in half widths. Turning from +X to +Y has sides (0, 1) and (-1, 0); their
    // offset lines are y = -1 and, nearly, x = 1, and they meet at about (1, -1), the outside of
    // the bend.
    Vector2f miter = -s1;
    const float m1 = OffsetSlope(s1);
    const float m2 = OffsetSlope(s2);
    // Lines of nearly the same slope have no usable meeting point, and the division below would
    // blow up.
    if (std::fabs(m1 - m2) >= 0.00001f)
    {
        const Vector2f a1 = -s1;
        const Vector2f a2 = -s2;
        const float x = (m1 * a1.x - m2 * a2.x + a2.y - a1.y) / (m1 - m2);
        // The flatter line gives y with the smaller error.
        const float y = std::fabs(m1) <= std::fabs(m2) ? m1 * (x - a1.x) + a1.y : m2 * (x - a2.x) + a2.y;
        // Blends from -s1 to the meeting point, reaching it in full once the squared difference
        // and the squared sum of the sides are both at least 0.02. This avoids a jump as a bend
        // straightens or folds back.
        const float f = std::min(std::clamp(50.0f * Dot(s2 - s1, s2 - s1), 0.0f, 1.0f),
                                 std::clamp(50.0f * Dot(s2 + s1, s2 + s1), 0.0f, 1.0f));
        miter = Vector2f(x, y) * f + miter * (1.0f - f);
    }
    const float length = Magnitude(miter);
    if (length > limit)
        miter = miter * (limit / length);
    return miter;
}

// Writes one layout's vertices at a point's colour and u.
class RibbonWriter
{
public:
    // Holds a reference to the caller's cursor, so each vertex written moves the caller's position
    // on as well.
    RibbonWriter(uint8_t*& cursor, const Matrix4x4f& output, bool lit) : m_Cursor(cursor), m_Output(output), m_Lit(lit) {}

    // Colour and u are set once per point and shared by all vertices written for it.
    ColorRGBA32 color;
    float u = 0.0f;

    void Vertex(const Vector2f& xy, float z, const Vector2f& side, float v)
    {
        const Vector3f position(xy.x, xy.y, z);
        if (m_Lit)
            WriteLineVertexLit(m_Cursor, m_Output, position, color, u, side, v);
        else
            WriteLineVertexPlain(m_Cursor, m_Output, position, color, u, side, v);
    }

private:
    uint8_t*& m_Cursor;
    const Matrix4x4f& m_Output;
    bool m_Lit;
};

// A rounded corner: pairs fanned around the corner's inner offset point, from the incoming side to the
// outgoing one; a loop's first point writes only the last pair, the seam's other pairs coming at its end.
void WriteCorner(RibbonWriter& writer, const LineBuildData& data, size_t i, const Vector3f& point, float h,
                 int32_t cornerVertices, bool seamStart)
{
    // An entry's side belongs to the segment that ends there, so i + 1 holds the outgoing one.
    // Both neighbours of i must exist.
    const Vector2f from = data.entries[i].side;
    const Vector2f to = data.entries[i + 1].side;
    float turn = std::atan2(to.y, to.x) - std::atan2(from.y, from.x);
    // Takes the short way round: from 170 to -170 degrees the difference is -340, which becomes a
    // turn of 20.
    if (turn > std::numbers::pi_v<float>)
        turn -= 2.0f * std::numbers::pi_v<float>;
    else if (turn < -std::numbers::pi_v<float>)
        turn += 2.0f * std::numbers::pi_v<float>;
    // Chooses the inside of the bend. The miter points along -side, so a left turn negates it;
    // behind the view plane sides are mirrored and the choice flips.
    float f = turn < 0.0f ? 1.0f : -1.0f;
    if (point.z > 0.0f)
        f = -f;
    const Vector2f inner = XY(point) + data.entries[i - 1].miter * (f * h);
    // The outer vertices lie a full width from the inner point, which all pairs share.
    const float reach = 2.0f * h * f;
    for (int32_t k = seamStart ? cornerVertices : 0; k <= cornerVertices; ++k)
    {
        const Vector2f side = Rotate(from, static_cast<float>(k) * turn / static_cast<float>(cornerVertices));
        const Vector2f outer = inner + side * reach;
        // The vertex on the -side edge comes first with v = 1, as in the plain pairs, so the strip
        // does not twist and the texture keeps its edges.
        if (reach < 0.0f)
        {
            writer.Vertex(outer, point.z, side, 1.0f);
            writer.Vertex(inner, point.z, side, 0.0f);
        }
        else
        {
            writer.Vertex(inner, point.z, side, 1.0f);
            writer.Vertex(outer, point.z, side, 0.0f);
        }
    }
}

// A round cap: rim vertices half a width from the end point, swept through a half turn behind the start
// or past the end, each paired with the point itself.
void WriteCap(RibbonWriter& writer, const Vector3f& point, const Vector2f& side, float h, int32_t capVertices,
              bool atStart)
{
    if (capVertices < -1)
        return;
    // Picks the sweep that leads away from the line. For a line along +X in front of the view, the
    // start turns the side (0, 1) through (-1, 0) and the end turns it through (1, 0), both
    // finishing at (0, -1).
    const bool forward = atStart ? point.z <= 0.0f : point.z > 0.0f;
    const float steps = static_cast<float>(capVertices + 1);
    // One cap vertex gives rim points at 0, 90 and 180 degrees, so three pairs.
    for (int32_t k = 0; k <= capVertices + 1; ++k)
    {
        float angle = static_cast<float>(k) * std::numbers::pi_v<float> / steps;
        if (!forward)
            angle = -angle;
        const Vector2f rim = XY(point) + Rotate(side, angle) * h;
        const float v = static_cast<float>(k) / steps;
        // The order within a pair follows the sweep, so that both directions wind the same way.
        if (forward)
        {
            writer.Vertex(rim, point.z, side, v);
            writer.Vertex(XY(point), point.z, side, 0.5f);
        }
        else
        {
            writer.Vertex(XY(point), point.z, side, 0.5f);
            writer.Vertex(rim, point.z, side, v);
        }
    }
}
} // namespace LineBuilderCpp
using namespace LineBuilderCpp;

// Fills one entry per point and returns the line's length, kept at 1e-6 or more so that callers
// can divide by it. The order matters: sides come from the points, short segments then bend the
// sides, and miters are taken from the bent sides.
float PrepareLinePoints(LineBuildData& data, const Matrix4x4f& buildSpace, const Vector3f* positions,
                        int32_t pointCount, float widthMultiplier)
{
    const size_t c = static_cast<size_t>(std::max(pointCount, 0));
    const bool loop = data.loop;
    // A loop's pointCount includes the return to the start. Stored points A, B, C give a
    // pointCount of 4 and the entries C, A, B, C, A, B, so each real point has neighbours on both
    // sides. The repeated position itself is not read from the input.
    const size_t count = loop ? c + 2 : c;
    data.entries.resize_uninitialized(count);
    LineBuildPoint* e = data.entries.data();
    if (count == 0)
        return 1e-6f;
    if (loop)
    {
        for (size_t i = 1; i < c; ++i)
            e[i].point = buildSpace.MultiplyPoint3(positions[i - 1]);
        e[0].point = e[c - 1].point;
        e[c].point = e[1].point;
        e[c + 1].point = e[2].point;
    }
    else
    {
        for (size_t i = 0; i < c; ++i)
            e[i].point = buildSpace.MultiplyPoint3(positions[i]);
    }

    const bool transformZ = data.alignment != 0;
    const float doubleWidth = 2.0f * widthMultiplier;
    float total = 0.0f;
    // Used when no segment is long enough to give a direction, as when all points coincide.
    Vector3f lastDirection(1.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < count; ++i)
    {
        // The first entry has no segment of its own and borrows the next one's direction.
        const size_t j = std::max<size_t>(i, 1);
        const Vector3f delta = count > 1 ? e[j].point - e[j - 1].point : Vector3f(0.0f, 0.0f, 0.0f);
        // Skips a loop's wrapped segments at either end, so the closing segment is counted once,
        // at the end, and distance starts from 0 at entry 1.
        const bool counted = loop ? i >= 2 && i + 1 < count : i >= 1;
        e[i].segmentLength = counted ? Magnitude(delta) : 0.0f;
        total += e[i].segmentLength;
        const float planar = Magnitude(XY(delta));
        // Length in the ribbon's plane, measured in double widths. With no width, a segment with
        // some planar length counts as endlessly long.
        e[i].relativeLength = doubleWidth > 0.0f ? planar / doubleWidth : (planar > 0.0f ? FLT_MAX : 0.0f);
        // A segment too short to give a direction takes the next one's, or the last one found.
        if (SqrMagnitude(delta) >= kMinDirectionSqr)
            lastDirection = delta;
        else if (j + 1 < count && SqrMagnitude(e[j + 1].point - e[j].point) >= kMinDirectionSqr)
            lastDirection = e[j + 1].point - e[j].point;
        e[i].side = SideDirection(lastDirection, e[i].point, transformZ);
    }

    // Segments shorter than the width bend both their sides towards each other, less the longer they are.
    // A loop bends each of its segments once (entry 1's segment is the closing one) and copies the
    // result to the wrapped entries, so its seam closes on the same sides.
    for (size_t i = loop ? 2 : 1; i < (loop ? count - 1 : count); ++i)
    {
        if (Magnitude(e[i].point - e[i - 1].point) >= doubleWidth)
            continue;
        // At or below half a double width both sides become their average (k = 0); at 0.75, k is
        // 0.5 and they go halfway; from 1 on they are unchanged.
        const float k = 2.0f * std::max(e[i].relativeLength - 0.5f, 0.0f);
        const Vector2f average = (e[i - 1].side + e[i].side) * 0.5f;
        for (Vector2f* side : {&e[i - 1].side, &e[i].side})
        {
            const Vector2f pulled = average + (*side - average) * k;
            const float length = Magnitude(pulled);
            // Opposite sides can average to zero; such a side keeps its old direction.
            if (length > 1e-30f)
                *side = pulled * (1.0f / length);
        }
    }
    if (loop)
    {
        e[0].side = e[c - 1].side;
        e[1].side = e[c].side;
        e[c + 1].side = e[2].side;
    }

    // The miter stored at i belongs to point i + 1, so readers look it up at i - 1. Writing the
    // bound as i + 2 avoids wrapping below zero for short lists.
    for (size_t i = 0; i + 2 < count; ++i)
    {
        // Between 1 and 3 half widths: a short segment leading up to the bend must not throw out a
        // long spike.
        const float limit = std::max(1.0f, 3.0f * std::clamp(e[i].relativeLength, 0.0f, 1.0f));
        e[i].miter = MiterOf(e[i + 1].side, e[i + 2].side, limit);
    }
    return std::max(total, 1e-6f);
}

ColorRGBA32 EvaluateLineColor(const Gradient& gradient, float t)
{
    // The gradient is evaluated four times at once; all four get the same t and the first result
    // is used.
    ColorRGBA32 out[4];
    EvaluateGradient4(gradient, Vector4f(t, t, t, t), out);
    return out[0];
}

void WriteLineVertexPlain(uint8_t*& cursor, const Matrix4x4f& output, const Vector3f& position, ColorRGBA32 color,
                          float u, const Vector2f&, float v)
{
    const LineVertex vertex{output.MultiplyPoint3(position), color, Vector2f(u, v)};
    std::memcpy(cursor, &vertex, sizeof(vertex));
    cursor += sizeof(vertex);
}

void WriteLineVertexLit(uint8_t*& cursor, const Matrix4x4f& output, const Vector3f& position, ColorRGBA32 color,
                        float u, const Vector2f& side, float v)
{
    // The side turned a quarter clockwise, so the side (0, 1) gives the output's x axis, which
    // runs along the line.
    const Vector3f tangent = output.GetAxis(0) * side.y - output.GetAxis(1) * side.x;
    const LitLineVertex vertex{output.MultiplyPoint3(position), output.GetAxis(2),
                               Vector4f(tangent.x, tangent.y, tangent.z, 1.0f), color, Vector2f(u, v)};
    std::memcpy(cursor, &vertex, sizeof(vertex));
    cursor += sizeof(vertex);
}

// Writes from cursor and leaves it just after the last vertex. The buffer must hold the count
// calculated for the same points, corners and caps, as nothing here checks its size.
void BuildLineGeometry(uint8_t*& cursor, const LineParameters& parameters, const Matrix4x4f& buildSpace,
                       const Matrix4x4f& output, const Vector3f* positions, const float* widthFactors,
                       int32_t pointCount, bool loop, float bias)
{
    if (cursor == nullptr || pointCount < 2)
        return;
    LineBuildData data(kMemTempAlloc);
    data.alignment = parameters.alignment;
    data.loop = loop;
    const float total = PrepareLinePoints(data, buildSpace, positions, pointCount, parameters.widthMultiplier);
    const size_t count = data.entries.size();
    const size_t last = count - 1;
    // The real points: all of an open line's entries, a loop's entries 1 to pointCount.
    const size_t first = loop ? 1 : 0;
    const size_t end = loop ? count - 1 : count;
    const float segments = static_cast<float>(pointCount - 1);
    const int32_t corners = parameters.numCornerVertices;
    const int32_t caps = parameters.numCapVertices;
    const auto mode = static_cast<LineTextureMode>(parameters.textureMode);
    AnimationCurve::Cache curveCache;
    RibbonWriter writer(cursor, output, parameters.generateLightingData);

    float distance = 0.0f;
    for (size_t i = 0; i < end; ++i)
    {
        // Added before the skip so that the running sum covers each entry; a loop's entry 0 has
        // length 0.
        distance += data.entries[i].segmentLength;
        if (i < first)
            continue;
        const float index = static_cast<float>(i - first);
        float t = distance / total;
        writer.u = t;
        // t drives colour and width, u the texture. At the third of five points,
        // DistributePerSegment gives 0.5 for both, and RepeatPerSegment keeps t at 0.5 but sets u
        // to 2. Tile leaves u in length units.
        switch (mode)
        {
        case LineTextureMode::Tile:
            writer.u = distance;
            break;
        case LineTextureMode::DistributePerSegment:
            t = index / segments;
            writer.u = t;
            break;
        case LineTextureMode::RepeatPerSegment:
            t = index / segments;
            writer.u = index;
            break;
        case LineTextureMode::Stretch:
        default:
            break;
        }
        t = std::clamp(t, 0.0f, 1.0f);
        writer.color = EvaluateLineColor(parameters.colorGradient, t);
        // A loop's entry pointCount is its first position again.
        const size_t position = loop ? (i - 1) % static_cast<size_t>(pointCount - 1) : i;
        float width = parameters.widthCurve.Evaluate(t, &curveCache) * parameters.widthMultiplier;
        if (widthFactors != nullptr)
            width *= widthFactors[position];
        const float h = 0.5f * width;
        Vector3f point = data.entries[i].point;
        // Moves the point further along the negative z of the build space, by more where the line
        // is wider.
        point.z -= width * bias;

        // Each point a loop writes is interior thanks to its wrapped entries, so only open lines
        // reach the end-point branch and its caps.
        const bool interior = i > 0 && i < last;
        if (interior && corners > 0)
            WriteCorner(writer, data, i, point, h, corners, loop && i == 1);
        else if (interior)
        {
            const Vector2f offset = data.entries[i - 1].miter * h;
            // The outgoing segment's side, which in the lit layout sets the tangent.
            const Vector2f side = data.entries[i + 1].side;
            writer.Vertex(XY(point) + offset, point.z, side, 1.0f);
            writer.Vertex(XY(point) - offset, point.z, side, 0.0f);
        }
        else
        {
            // The first point takes the side of the segment after it, the last point that of the
            // segment before it.
            const Vector2f side = data.entries[std::min(i + 1, last)].side;
            // The start cap goes before the first pair and the end cap after the last, so that the
            // strip runs through without a break.
            if (i == 0 && caps > 0)
                WriteCap(writer, point, side, h, caps, true);
            writer.Vertex(XY(point) - side * h, point.z, side, 1.0f);
            writer.Vertex(XY(point) + side * h, point.z, side, 0.0f);
            if (i == last && caps > 0)
                WriteCap(writer, point, side, h, caps, false);
        }
    }
}

LineVertexCounts CalculateLineVertexCounts(int32_t storedPositions, bool loop, int32_t cornerVertices,
                                           int32_t capVertices)
{
    LineVertexCounts counts;
    if (storedPositions <= 1)
    {
        counts.positionCount = std::max(storedPositions, 0);
        return counts;
    }
    // Widened before adding 1, so the largest stored count does not overflow.
    const int64_t n = loop ? int64_t{storedPositions} + 1 : storedPositions;
    counts.positionCount = static_cast<int32_t>(n);
    const uint64_t corners = static_cast<uint64_t>(loop ? n - 1 : n - 2);
    // A corner adds cornerVertices pairs to its plain one. Four open positions with 2 corner
    // vertices give 8 + 2 * 2 * 2 = 16. As a loop they make n = 5 with 4 rounded corners, since
    // the seam's first point writes a single pair: 10 + 16 = 26.
    counts.vertexCount = 2ull * static_cast<uint64_t>(n) + 2ull * static_cast<uint64_t>(std::max(cornerVertices, 0)) * corners;
    if (!loop)
        counts.vertexCount += CapVertices(capVertices);
    return counts;
}

LineVertexCounts CalculateTrailVertexCounts(int32_t storedPoints, int32_t cornerVertices, int32_t capVertices)
{
    LineVertexCounts counts;
    if (storedPoints <= 0)
        return counts;
    // One position more than is stored, so a single stored point already gives a strip and n - 2
    // cannot go below zero.
    const int64_t n = int64_t{storedPoints} + 1;
    counts.positionCount = static_cast<int32_t>(n);
    counts.vertexCount = 2ull * static_cast<uint64_t>(n) +
                         2ull * static_cast<uint64_t>(std::max(cornerVertices, 0)) * static_cast<uint64_t>(n - 2) +
                         CapVertices(capVertices);
    return counts;
}

LineViewMatrices CalculateLineViewMatrices(const Matrix4x4f& worldToView, bool orthographic, float nearPlane)
{
    LineViewMatrices result;
    result.worldToView = worldToView;
    if (orthographic)
    {
        Matrix4x4f shift;
        // The shift is applied after worldToView: a point on the near plane, at z = -nearPlane,
        // lands on 0 and points beyond it stay negative.
        shift.SetTranslate(Vector3f(0.0f, 0.0f, nearPlane));
        result.worldToView = shift;
        result.worldToView *= worldToView;
    }
    // The affine inverse is tried first, and the general one takes over when it fails.
    if (!InvertAffineMatrix(result.worldToView, &result.viewToWorld))
        InvertMatrix4x4Full(result.worldToView, &result.viewToWorld);
    return result;
}

LineViewMatrices CalculateTransformZMatrices(const Matrix4x4f& localToWorld, float largestHalfExtent)
{
    const Vector3f x = localToWorld.GetAxis(0);
    const Vector3f y = localToWorld.GetAxis(1);
    const Vector3f z = localToWorld.GetAxis(2);
    // Pulls the origin back so that the line lies at negative z: with a largest half extent of 2,
    // a point at local z = 0 lands at -3.
    const Vector3f origin = localToWorld.GetPosition() - z * (1.0f + largestHalfExtent);
    LineViewMatrices result;
    Matrix4x4f& frame = result.viewToWorld;
    frame.SetColumn(0, Vector4f(x.x, x.y, x.z, 0.0f));
    frame.SetColumn(1, Vector4f(y.x, y.y, y.z, 0.0f));
    frame.SetColumn(2, Vector4f(-z.x, -z.y, -z.z, 0.0f));
    frame.SetColumn(3, Vector4f(origin.x, origin.y, origin.z, 1.0f));
    const float meanSquaredAxis = (SqrMagnitude(x) + SqrMagnitude(y) + SqrMagnitude(z)) / 3.0f;
    // Axes collapsed to nearly nothing cannot be inverted, so each point is sent to the origin
    // instead.
    if (meanSquaredAxis < 1e-30f)
    {
        result.worldToView = Matrix4x4f(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
        return result;
    }
    const float determinant = Dot(x, Cross(y, -z));
    if (std::fabs(determinant) <= 1e-6f || !InvertAffineMatrix(frame, &result.worldToView))
        InvertMatrix4x4Full(frame, &result.worldToView);
    return result;
}

void BuildLineStrip(void* output, const LineParameters& parameters, const Matrix4x4f& worldToView,
                    const Matrix4x4f& viewToWorld, const Vector3f* positions, const float* widthFactors,
                    int32_t positionCount, bool loop, float shadowBias)
{
    // The cursor is a local copy, so unlike BuildLineGeometry this does not tell the caller where
    // writing ended.
    uint8_t* cursor = static_cast<uint8_t*>(output);
    BuildLineGeometry(cursor, parameters, worldToView, viewToWorld, positions, widthFactors, positionCount, loop,
                      shadowBias);
}
