#include "StandIns/GamePhysics2D/Shapes.h"

#include "StandIns/GamePhysics2D/Box2DConversions.h"
#include "StandIns/GamePhysics2D/FiniteValues.h"

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace GamePhysics
{
using System::Collections::Generic::List;

namespace
{
// Box2D welds points closer than this and asserts when fewer than 3 remain or the hull has no area.
constexpr float kWeldDistanceSquared = 0.5f * b2_linearSlop * 0.5f * b2_linearSlop;
// Two shapes closer than this overlap.
constexpr float kOverlapDistance = 1.1920929e-6f;

bool AllFinite(const std::vector<b2Vec2>& points, const char* operation)
{
    for (const b2Vec2& point : points)
    {
        if (RefuseNonFinite(operation, {point.x, point.y}))
            return false;
    }
    return true;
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
    if (!AllFinite(points, operation))
        return false;
    std::vector<b2Vec2> distinct;
    for (const b2Vec2& point : points)
    {
        const bool welded = std::any_of(distinct.begin(), distinct.end(), [&](const b2Vec2& kept) {
            return b2DistanceSquared(point, kept) < kWeldDistanceSquared;
        });
        if (!welded)
            distinct.push_back(point);
    }
    float largestDoubleArea = 0.0f;
    for (size_t i = 0; i < distinct.size(); ++i)
        for (size_t j = i + 1; j < distinct.size(); ++j)
            for (size_t k = j + 1; k < distinct.size(); ++k)
                largestDoubleArea = std::max(
                    largestDoubleArea, std::fabs(b2Cross(distinct[j] - distinct[i], distinct[k] - distinct[i])));
    if (distinct.size() < 3 || 0.5f * largestDoubleArea <= 4.0f * b2_epsilon)
    {
        ReportRefusal(operation, "the polygon's points span no area");
        return false;
    }
    return true;
}

// Whether Box2D's chain set-up accepts the points: at least 2 (3 for a loop), finite, each farther than
// the linear slop from the one before.
bool ChainPointsBuildable(const std::vector<b2Vec2>& points, bool loop, const char* operation)
{
    if (points.size() < (loop ? 3u : 2u))
    {
        ReportRefusal(operation, loop ? "a loop needs 3 points" : "a chain needs 2 points");
        return false;
    }
    if (!AllFinite(points, operation))
        return false;
    for (size_t index = 1; index < points.size(); ++index)
    {
        if (!(b2DistanceSquared(points[index - 1], points[index]) > b2_linearSlop * b2_linearSlop))
        {
            ReportRefusal(operation, "two neighbouring chain points are too close");
            return false;
        }
    }
    return true;
}

std::vector<b2Vec2> PointsOf(const Ref<List<Vector2>>& vertices)
{
    std::vector<b2Vec2> points;
    points.reserve(static_cast<size_t>(vertices->Count()));
    for (int32_t index = 0; index < vertices->Count(); ++index)
        points.push_back(ToLibrary((*vertices)[index]));
    return points;
}

void BuildChain(b2ChainShape& chain, const std::vector<b2Vec2>& points, bool loop)
{
    chain.Clear();
    const int32 count = static_cast<int32>(points.size());
    if (loop)
    {
        chain.CreateLoop(points.data(), count);
        return;
    }
    // The ghost vertices continue the end edges straight on.
    const b2Vec2 previous = 2.0f * points[0] - points[1];
    const b2Vec2 next = 2.0f * points[points.size() - 1] - points[points.size() - 2];
    chain.CreateChain(points.data(), count, previous, next);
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

b2Fixture* Shape::CreateNativeFixture(b2Body& body, b2FixtureDef& definition)
{
    const std::unique_ptr<b2Shape> shape(MakeNativeShape());
    definition.shape = shape.get();
    return body.CreateFixture(&definition);
}

b2Fixture* Shape::CreateBackFaceFixture(b2Body& body, b2FixtureDef& definition)
{
    const std::unique_ptr<b2Shape> shape(MakeBackFaceShape());
    if (shape == nullptr)
        return nullptr;
    definition.shape = shape.get();
    return body.CreateFixture(&definition);
}

bool Shape::Overlap(Ref<Shape> a, Ref<Shape> b, bool useRadii, Vector2 positionA, float angleA, Vector2 positionB,
                    float angleB)
{
    if (a.IsNull())
        ScriptRuntime::ThrowArgumentNull("a");
    if (b.IsNull())
        ScriptRuntime::ThrowArgumentNull("b");
    if (RefuseNonFinite("Shape.Overlap", {positionA.x, positionA.y, angleA, positionB.x, positionB.y, angleB}) ||
        !a->CheckBuildable("Shape.Overlap") || !b->CheckBuildable("Shape.Overlap"))
        return false;
    const std::unique_ptr<b2Shape> shapeA(a->MakeNativeShape());
    const std::unique_ptr<b2Shape> shapeB(b->MakeNativeShape());
    const b2Transform placementA(ToLibrary(positionA), b2Rot(angleA));
    const b2Transform placementB(ToLibrary(positionB), b2Rot(angleB));
    for (int32 childA = 0; childA < shapeA->GetChildCount(); ++childA)
    {
        b2AABB boxA;
        shapeA->ComputeAABB(&boxA, placementA, childA);
        for (int32 childB = 0; childB < shapeB->GetChildCount(); ++childB)
        {
            b2AABB boxB;
            shapeB->ComputeAABB(&boxB, placementB, childB);
            if (!b2TestOverlap(boxA, boxB))
                continue;
            b2DistanceInput input;
            input.proxyA.Set(shapeA.get(), childA);
            input.proxyB.Set(shapeB.get(), childB);
            input.transformA = placementA;
            input.transformB = placementB;
            input.useRadii = useRadii;
            b2SimplexCache cache;
            cache.count = 0;
            b2DistanceOutput output;
            b2Distance(&output, &cache, &input);
            if (output.distance < kOverlapDistance)
                return true;
        }
    }
    return false;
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

b2Shape* CircleShape::MakeNativeShape()
{
    b2CircleShape* circle = new b2CircleShape();
    RefreshNativeShape(*circle);
    return circle;
}

bool CircleShape::RefreshNativeShape(b2Shape& native)
{
    b2CircleShape& circle = static_cast<b2CircleShape&>(native);
    circle.m_radius = m_Radius;
    circle.m_p = ToLibrary(m_Position);
    return true;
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

b2Shape* PolygonShape::MakeNativeShape()
{
    b2PolygonShape* polygon = new b2PolygonShape();
    RefreshNativeShape(*polygon);
    return polygon;
}

bool PolygonShape::RefreshNativeShape(b2Shape& native)
{
    const std::vector<b2Vec2> points = PointsOf(m_Vertices);
    static_cast<b2PolygonShape&>(native).Set(points.data(), static_cast<int32>(points.size()));
    return true;
}

void ChainShape::Ctor(Ref<List<Vector2>> vertices, bool loop)
{
    Shape::Ctor();
    m_Vertices = vertices.IsNull() ? ScriptRuntime::New<List<Vector2>>() : vertices;
    m_Loop = loop;
}

bool ChainShape::CheckBuildable(const char* operation)
{
    return ChainPointsBuildable(PointsOf(m_Vertices), m_Loop, operation);
}

b2Shape* ChainShape::MakeNativeShape()
{
    b2ChainShape* chain = new b2ChainShape();
    BuildChain(*chain, PointsOf(m_Vertices), m_Loop);
    return chain;
}

b2Shape* ChainShape::MakeBackFaceShape()
{
    std::vector<b2Vec2> points = PointsOf(m_Vertices);
    std::reverse(points.begin(), points.end());
    b2ChainShape* chain = new b2ChainShape();
    BuildChain(*chain, points, m_Loop);
    return chain;
}

bool ChainShape::RefreshNativeShape(b2Shape&)
{
    return false; // its child count may change, and with it the fixture's broad-phase proxies
}
} // namespace GamePhysics
