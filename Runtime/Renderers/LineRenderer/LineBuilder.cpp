#include "Runtime/Renderers/LineRenderer/LineBuilder.h"

#include "Runtime/Renderers/LineRenderer/LineParameters.h"
#include "Runtime/Math/GradientEvaluation.h"
#include "Runtime/Math/MatrixInverse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace LineBuilderCpp
{
uint64_t CapVertices(int32_t capVertices)
{
    return capVertices > 0 ? 4ull * static_cast<uint64_t>(capVertices) + 8 : 0;
}

// Perpendicular to the direction and to the frame's Z axis; X when the direction runs along Z.
Vector3f SideOf(const Vector3f& direction)
{
    const Vector3f side(direction.y, -direction.x, 0.0f);
    const float length = Magnitude(side);
    return length > 1e-12f ? side / length : Vector3f(1.0f, 0.0f, 0.0f);
}

Vector3f DirectionOf(const Vector3f& from, const Vector3f& to, const Vector3f& fallback)
{
    const Vector3f d = to - from;
    const float length = Magnitude(d);
    return length > 1e-12f ? d / length : fallback;
}

// The normalised blend of two unit sides; a when they cancel.
Vector3f BlendSides(const Vector3f& a, const Vector3f& b, float t)
{
    const Vector3f blend = a * (1.0f - t) + b * t;
    const float length = Magnitude(blend);
    return length > 1e-6f ? blend / length : a;
}

// Writes vertex pairs of one layout in the view frame and brings them back to world space.
class StripWriter
{
public:
    StripWriter(void* output, bool lit, const Matrix4x4f& viewToWorld)
        : m_Plain(static_cast<LineVertex*>(output)), m_Lit(static_cast<LitLineVertex*>(output)), m_IsLit(lit),
          m_ViewToWorld(viewToWorld)
    {
        if (lit)
            m_Normal = NormalizeOrZero(viewToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f)));
    }

    void Pair(const Vector3f& left, const Vector3f& right, const Vector3f& direction, ColorRGBA32 color, float u)
    {
        Vertex(left, direction, color, Vector2f(u, 0.0f));
        Vertex(right, direction, color, Vector2f(u, 1.0f));
    }

private:
    static Vector3f NormalizeOrZero(const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > 0.0f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
    }
    void Vertex(const Vector3f& viewPosition, const Vector3f& direction, ColorRGBA32 color, const Vector2f& uv)
    {
        const Vector3f world = m_ViewToWorld.MultiplyPoint3(viewPosition);
        if (!m_IsLit)
        {
            *m_Plain++ = LineVertex{world, color, uv};
            return;
        }
        const Vector3f tangent = NormalizeOrZero(m_ViewToWorld.MultiplyVector3(direction));
        *m_Lit++ = LitLineVertex{world, m_Normal, Vector4f(tangent.x, tangent.y, tangent.z, 1.0f), color, uv};
    }

    LineVertex* m_Plain;
    LitLineVertex* m_Lit;
    bool m_IsLit;
    Matrix4x4f m_ViewToWorld;
    Vector3f m_Normal;
};

ColorRGBA32 ColorAt(const Gradient& gradient, float t)
{
    ColorRGBA32 out[4];
    EvaluateGradient4(gradient, Vector4f(t, t, t, t), out);
    return out[0];
}

float TextureU(LineTextureMode mode, float distance, float totalLength, int32_t index, int32_t count)
{
    switch (mode)
    {
    case LineTextureMode::Tile:
        return distance;
    case LineTextureMode::DistributePerSegment:
        return count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f;
    case LineTextureMode::RepeatPerSegment:
        return static_cast<float>(index);
    case LineTextureMode::Stretch:
    default:
        return totalLength > 0.0f ? distance / totalLength : 0.0f;
    }
}

// A round cap of pairCount pairs around point p: from the tip to full width (start) or back (end).
void WriteCap(StripWriter& writer, const Vector3f& p, const Vector3f& direction, const Vector3f& side, float radius,
              ColorRGBA32 color, float u, int32_t pairCount, bool atStart)
{
    const float step = 0.5f * std::numbers::pi_v<float> / static_cast<float>(pairCount - 1);
    for (int32_t k = 0; k < pairCount; ++k)
    {
        const float angle = atStart ? 0.5f * std::numbers::pi_v<float> - step * k : step * k;
        const Vector3f across = side * (radius * std::cos(angle));
        const Vector3f along = direction * (radius * std::sin(angle) * (atStart ? -1.0f : 1.0f));
        writer.Pair(p + across + along, p - across + along, direction, color, u);
    }
}
} // namespace LineBuilderCpp
using namespace LineBuilderCpp;

LineVertexCounts CalculateLineVertexCounts(int32_t storedPositions, bool loop, int32_t cornerVertices,
                                           int32_t capVertices)
{
    LineVertexCounts counts;
    if (storedPositions <= 1)
    {
        counts.positionCount = std::max(storedPositions, 0);
        return counts;
    }
    const int64_t n = loop ? int64_t{storedPositions} + 1 : storedPositions;
    counts.positionCount = static_cast<int32_t>(n);
    const uint64_t corners = static_cast<uint64_t>(loop ? n - 1 : n - 2);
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
        shift.SetTranslate(Vector3f(0.0f, 0.0f, nearPlane));
        result.worldToView = shift;
        result.worldToView *= worldToView;
    }
    if (!InvertAffineMatrix(result.worldToView, &result.viewToWorld))
        InvertMatrix4x4Full(result.worldToView, &result.viewToWorld);
    return result;
}

LineViewMatrices CalculateTransformZMatrices(const Matrix4x4f& localToWorld, float largestHalfExtent)
{
    const Vector3f x = localToWorld.GetAxis(0);
    const Vector3f y = localToWorld.GetAxis(1);
    const Vector3f z = localToWorld.GetAxis(2);
    const Vector3f origin = localToWorld.GetPosition() - z * (1.0f + largestHalfExtent);
    LineViewMatrices result;
    Matrix4x4f& frame = result.viewToWorld;
    frame.SetColumn(0, Vector4f(x.x, x.y, x.z, 0.0f));
    frame.SetColumn(1, Vector4f(y.x, y.y, y.z, 0.0f));
    frame.SetColumn(2, Vector4f(-z.x, -z.y, -z.z, 0.0f));
    frame.SetColumn(3, Vector4f(origin.x, origin.y, origin.z, 1.0f));
    const float meanSquaredAxis = (SqrMagnitude(x) + SqrMagnitude(y) + SqrMagnitude(z)) / 3.0f;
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
    if (output == nullptr || positionCount < 2)
        return;
    const int32_t n = positionCount;
    const int32_t stored = loop ? n - 1 : n;
    auto viewPoint = [&](int32_t i) { return worldToView.MultiplyPoint3(positions[i >= stored ? 0 : i]); };

    // Distances along the strip, for the curve, the gradient and the texture.
    float totalLength = 0.0f;
    for (int32_t i = 1; i < n; ++i)
        totalLength += Magnitude(viewToWorld.MultiplyVector3(viewPoint(i) - viewPoint(i - 1)));

    const int32_t corners = std::max(parameters.numCornerVertices, 0);
    const int32_t caps = std::max(parameters.numCapVertices, 0);
    const auto mode = static_cast<LineTextureMode>(parameters.textureMode);
    AnimationCurve::Cache curveCache;
    StripWriter writer(output, parameters.generateLightingData, viewToWorld);

    Vector3f previous = viewPoint(0);
    Vector3f current = previous;
    float distance = 0.0f;
    Vector3f incoming = DirectionOf(viewPoint(0), viewPoint(1), Vector3f(0.0f, 1.0f, 0.0f));
    if (loop)
        incoming = DirectionOf(viewPoint(n - 2), viewPoint(0), incoming);
    const Vector3f firstOutgoing = DirectionOf(viewPoint(0), viewPoint(1), Vector3f(0.0f, 1.0f, 0.0f));
    for (int32_t i = 0; i < n; ++i)
    {
        current = viewPoint(i);
        if (i > 0)
            distance += Magnitude(viewToWorld.MultiplyVector3(current - previous));
        const float t = totalLength > 0.0f ? distance / totalLength : static_cast<float>(i) / static_cast<float>(n - 1);
        float width = parameters.widthCurve.Evaluate(t, &curveCache) * parameters.widthMultiplier;
        if (widthFactors != nullptr)
            width *= widthFactors[i >= stored ? 0 : i];
        const float radius = 0.5f * width;
        const ColorRGBA32 color = ColorAt(parameters.colorGradient, t);
        const float u = TextureU(mode, distance, totalLength, i, n);
        const Vector3f p = current - Vector3f(0.0f, 0.0f, width * shadowBias);

        const bool last = i == n - 1;
        const Vector3f outgoing =
            last ? (loop ? firstOutgoing : incoming) : DirectionOf(current, viewPoint(i + 1), incoming);
        const Vector3f inSide = SideOf(i == 0 && !loop ? outgoing : incoming);
        const Vector3f outSide = SideOf(outgoing);
        // A corner: every interior point, and a loop's closing point (its first point opens straight).
        const bool corner = (i > 0 && !last) || (loop && last);
        if (!loop && caps > 0 && i == 0)
            WriteCap(writer, p, outgoing, outSide, radius, color, u, caps + 2, true);
        if (corner && corners > 0)
        {
            for (int32_t k = 0; k <= corners; ++k)
            {
                const Vector3f side = BlendSides(inSide, outSide, static_cast<float>(k) / static_cast<float>(corners));
                writer.Pair(p + side * radius, p - side * radius, k == 0 ? incoming : outgoing, color, u);
            }
        }
        else
        {
            Vector3f side = BlendSides(inSide, outSide, 0.5f);
            if (loop && i == 0 && corners > 0)
                side = outSide; // the closing corner turns into it
            writer.Pair(p + side * radius, p - side * radius, outgoing, color, u);
        }
        if (!loop && caps > 0 && last)
            WriteCap(writer, p, incoming, SideOf(incoming), radius, color, u, caps + 2, false);
        previous = current;
        incoming = outgoing;
    }
}
