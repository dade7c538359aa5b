#include "StandIns/GamePhysics2D/Shapes.h"

#include "StandIns/GamePhysics2D/Box2DConversions.h"
#include "StandIns/GamePhysics2D/FiniteValues.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <cmath>
#include <vector>

namespace GamePhysics
{
using System::Collections::Generic::List;

namespace
{
// Box2D welds points closer than this and asserts when fewer than 3 remain or the hull has no area.
constexpr float kWeldDistanceSquared = 0.5f * b2_linearSlop * 0.5f * b2_linearSlop;

float Cross(const b2Vec2& origin, const b2Vec2& a, const b2Vec2& b)
{
    return b2Cross(a - origin, b - origin);
}

// Whether Box2D's polygon set-up accepts the points: 3 to 8 of them, finite, and three distinct ones
// spanning a triangle of area above Box2D's epsilon (the hull then has more).
bool PolygonPointsBuildable(const std::vector<b2Vec2>& points, const char* operation)
{
    if (points.size() < 3 || points.size() > b2_maxPolygonVertices)
    {
        ReportRefusal(operation, "a polygon needs 3 to 8 points");
        return false;
    }
    for (const b2Vec2& point : points)
    {
        if (RefuseNonFinite(operation, {point.x, point.y}))
            return false;
    }
    std::vector<b2Vec2> distinct;
    for (const b2Vec2& point : points)
    {
        bool welded = false;
        for (const b2Vec2& kept : distinct)
            welded = welded || b2DistanceSquared(point, kept) < kWeldDistanceSquared;
        if (!welded)
            distinct.push_back(point);
    }
    float largestDoubleArea = 0.0f;
    for (size_t i = 0; i < distinct.size(); ++i)
        for (size_t j = i + 1; j < distinct.size(); ++j)
            for (size_t k = j + 1; k < distinct.size(); ++k)
                largestDoubleArea = std::max(largestDoubleArea, std::fabs(Cross(distinct[i], distinct[j], distinct[k])));
    if (distinct.size() < 3 || 0.5f * largestDoubleArea <= 4.0f * b2_epsilon)
    {
        ReportRefusal(operation, "the polygon's points span no area");
        return false;
    }
    return true;
}

std::vector<b2Vec2> PointsOf(const Ref<List<Vector2>>& vertices)
{
    std::vector<b2Vec2> points;
    if (vertices.IsNull())
        return points;
    points.reserve(static_cast<size_t>(vertices->Count()));
    for (int32_t index = 0; index < vertices->Count(); ++index)
        points.push_back(ToLibrary((*vertices)[index]));
    return points;
}
} // namespace

void Shape::set_Density(float value)
{
    if (RefuseNonFinite("Shape.set_Density", {value}))
        return;
    if (value < 0.0f)
    {
        ReportRefusal("Shape.set_Density", "the density is negative");
        return;
    }
    m_Density = value;
}

void CircleShape::Ctor(float radius, float density)
{
    Shape::Ctor();
    set_Radius(radius);
    set_Density(density);
}

void CircleShape::set_Radius(float value)
{
    if (RefuseNonFinite("CircleShape.set_Radius", {value}))
        return;
    if (value < 0.0f)
    {
        ReportRefusal("CircleShape.set_Radius", "the radius is negative");
        return;
    }
    m_Radius = value;
}

void CircleShape::set_Position(Vector2 value)
{
    if (!RefuseNonFinite("CircleShape.set_Position", {value.x, value.y}))
        m_Position = value;
}

bool CircleShape::CheckBuildable(const char*)
{
    return true; // its setters keep every value Box2D takes
}

b2Fixture* CircleShape::CreateNativeFixture(b2Body& body, b2FixtureDef& definition)
{
    b2CircleShape circle;
    circle.m_radius = m_Radius;
    circle.m_p = ToLibrary(m_Position);
    definition.shape = &circle;
    return body.CreateFixture(&definition);
}

void PolygonShape::Ctor(Ref<List<Vector2>> vertices, float density)
{
    Shape::Ctor();
    m_Vertices = vertices.IsNull() ? ScriptRuntime::New<List<Vector2>>() : vertices;
    set_Density(density);
}

void PolygonShape::SetAsBox(float halfWidth, float halfHeight, Vector2 center, float angle)
{
    if (RefuseNonFinite("PolygonShape.SetAsBox", {halfWidth, halfHeight, center.x, center.y, angle}))
        return;
    const b2Transform placement(ToLibrary(center), b2Rot(angle));
    const b2Vec2 corners[4] = {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight},
                               {-halfWidth, halfHeight}};
    m_Vertices->Clear();
    for (const b2Vec2& corner : corners)
        m_Vertices->Add(ToVector2(b2Mul(placement, corner)));
}

bool PolygonShape::CheckBuildable(const char* operation)
{
    return PolygonPointsBuildable(PointsOf(m_Vertices), operation);
}

b2Fixture* PolygonShape::CreateNativeFixture(b2Body& body, b2FixtureDef& definition)
{
    const std::vector<b2Vec2> points = PointsOf(m_Vertices);
    b2PolygonShape polygon;
    polygon.Set(points.data(), static_cast<int32>(points.size()));
    definition.shape = &polygon;
    return body.CreateFixture(&definition);
}
} // namespace GamePhysics
