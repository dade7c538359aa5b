/*
 * Holds the geometry of circles, polygons and chains on the script side and builds Box2D shapes
 * from it. The builders do not check their input, so CheckBuildable has to pass before
 * MakeNativeShape or a refresh; it reports geometry that Box2D would assert on. Fixtures are made
 * from a temporary shape, while the refresh methods rewrite a shape that already exists. Overlap
 * needs no world: it builds both shapes, places them and measures the distance between their
 * parts.
 */
#include "StandIns/GamePhysics2D/Shapes.h"

#include "StandIns/GamePhysics2D/Box2DConversions.h"
#include "StandIns/GamePhysics2D/FiniteValues.h"
#include "Runtime/Geometry/ChainCheck.h"
#include "Runtime/Geometry/PolygonCheck.h"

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
// Two shapes closer than this overlap.
constexpr float kOverlapDistance = 1.1920929e-6f;

std::vector<Vector2f> GeometryPoints(const std::vector<b2Vec2>& points)
{
    std::vector<Vector2f> converted;
    converted.reserve(points.size());
    for (const b2Vec2& point : points)
        converted.emplace_back(point.x, point.y);
    return converted;
}

// Whether Box2D's polygon set-up (b2PolygonShape::Set) takes the points without asserting.
bool PolygonPointsBuildable(const std::vector<b2Vec2>& points, const char* operation)
{
    const std::vector<Vector2f> converted = GeometryPoints(points);
    const Geometry::PolygonProblem problem = Geometry::CheckPolygon(converted.data(), converted.size());
    if (problem == Geometry::PolygonProblem::kNone)
        return true;
    ReportRefusal(operation, Geometry::DescribePolygonProblem(problem));
    return false;
}

// Whether Box2D's chain set-up (CreateChain, CreateLoop) takes the points without asserting.
bool ChainPointsBuildable(const std::vector<b2Vec2>& points, bool loop, const char* operation)
{
    const std::vector<Vector2f> converted = GeometryPoints(points);
    const Geometry::ChainProblem problem = Geometry::CheckChain(converted.data(), converted.size(), loop);
    if (problem == Geometry::ChainProblem::kNone)
        return true;
    ReportRefusal(operation, Geometry::DescribeChainProblem(problem));
    return false;
}

// Takes a fresh copy on each call, so edits to the script list show at the next build or refresh.
// The list must not be null, which is why the constructors replace a null one with an empty one.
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
    // CreateLoop and CreateChain assert that the chain is still empty, and a refresh passes one
    // that already has points.
    chain.Clear();
    const int32 count = static_cast<int32>(points.size());
    if (loop)
    {
        // Box2D closes the loop itself and takes the neighbours at the seam from the points, so no
        // ghost vertices are needed. Four points make four edges here but three in an open chain.
        chain.CreateLoop(points.data(), count);
        return;
    }
    const std::vector<Vector2f> converted = GeometryPoints(points);
    Vector2f previous;
    Vector2f next;
    // An open chain has no neighbour beyond its two ends, yet CreateChain wants a point there to
    // smooth collisions at the end edges.
    Geometry::OpenChainGhostVertices(converted.data(), converted.size(), previous, next);
    chain.CreateChain(points.data(), count, b2Vec2(previous.x, previous.y), b2Vec2(next.x, next.y));
}
} // namespace

void Shape::set_Density(float value)
{
    // Comes before the sign test because NaN < 0 is false and would be stored. A refused value
    // leaves the old density in place.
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
    // CreateFixture clones the shape, so this one can be freed on return. After that
    // definition.shape dangles, and a caller that reuses the definition must set it again.
    const std::unique_ptr<b2Shape> shape(MakeNativeShape());
    definition.shape = shape.get();
    return body.CreateFixture(&definition);
}

b2Fixture* Shape::CreateBackFaceFixture(b2Body& body, b2FixtureDef& definition)
{
    const std::unique_ptr<b2Shape> shape(MakeBackFaceShape());
    // Null means that this kind of shape needs no second fixture for its back.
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
    // Stops at the first refusal and answers false. Both shapes must pass CheckBuildable before
    // either is built below.
    if (RefuseNonFinite("Shape.Overlap", {positionA.x, positionA.y, angleA, positionB.x, positionB.y, angleB}) ||
        !a->CheckBuildable("Shape.Overlap") || !b->CheckBuildable("Shape.Overlap"))
        return false;
    const std::unique_ptr<b2Shape> shapeA(a->MakeNativeShape());
    const std::unique_ptr<b2Shape> shapeB(b->MakeNativeShape());
    return OverlapBuilt(*shapeA, *shapeB, useRadii, b2Transform(ToLibrary(positionA), b2Rot(angleA)),
                        b2Transform(ToLibrary(positionB), b2Rot(angleB)));
}

bool Shape::OverlapBuilt(const b2Shape& shapeA, const b2Shape& shapeB, bool useRadii, const b2Transform& placementA,
                         const b2Transform& placementB)
{
    // A circle or polygon has one child and a chain has one per edge, so a four-point loop against
    // a circle is tested as up to four pairs.
    for (int32 childA = 0; childA < shapeA.GetChildCount(); ++childA)
    {
        b2AABB boxA;
        shapeA.ComputeAABB(&boxA, placementA, childA);
        for (int32 childB = 0; childB < shapeB.GetChildCount(); ++childB)
        {
            b2AABB boxB;
            shapeB.ComputeAABB(&boxB, placementB, childB);
            // Pairs whose bounding boxes are apart skip the costlier distance computation.
            if (!b2TestOverlap(boxA, boxB))
                continue;
            b2DistanceInput input;
            input.proxyA.Set(&shapeA, childA);
            input.proxyB.Set(&shapeB, childB);
            input.transformA = placementA;
            input.transformB = placementB;
            // Two circles of radius 1 with centres 1.5 apart overlap with radii counted (distance
            // 0) but not without, where only the centres are compared (distance 1.5).
            input.useRadii = useRadii;
            b2SimplexCache cache;
            // b2Distance reads the cache as a starting guess, and the struct does not initialise
            // itself; a count of 0 marks it as empty.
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
    // Going through the setters gives constructor arguments the same checks; a refused value
    // leaves the field as it was.
    set_Radius(radius);
    set_Density(density);
}

void CircleShape::set_Radius(float value)
{
    if (RefuseNonFinite("CircleShape.set_Radius", {value}))
        return;
    // A radius of 0 is stored without complaint and is refused only when the circle is to be
    // built.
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

bool CircleShape::CheckBuildable(const char* operation)
{
    // The setters keep finite values; a circle of no size has nothing to collide with.
    if (Geometry::IsRadiusBuildable(m_Radius))
        return true;
    ReportRefusal(operation, "the circle's radius is not above 0");
    return false;
}

// The caller owns the returned shape. Filling it through RefreshNativeShape keeps a new circle and
// a refreshed one identical.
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
    // The caller's list is shared, not copied, so its later changes reach this shape, and SetAsBox
    // rewrites that same list.
    m_Vertices = vertices.IsNull() ? ScriptRuntime::New<List<Vector2>>() : vertices;
    set_Density(density);
}

void PolygonShape::SetAsBox(float halfWidth, float halfHeight, Vector2 center, float angle)
{
    if (RefuseNonFinite("PolygonShape.SetAsBox", {halfWidth, halfHeight, center.x, center.y, angle}))
        return;
    const b2Transform placement(ToLibrary(center), b2Rot(angle));
    // Counter-clockwise from the lower left, then rotated and moved to the centre. Half sizes 2
    // and 1 at centre (5, 0) with angle 0 give (3, -1), (7, -1), (7, 1), (3, 1).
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
    // Set computes the convex hull of the points, so the Box2D polygon may order them differently
    // from the script list. It asserts on unusable points, so they must have been checked.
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

namespace
{
std::vector<b2Vec2> ReversedPointsOf(const Ref<List<Vector2>>& vertices)
{
    std::vector<b2Vec2> points = PointsOf(vertices);
    std::reverse(points.begin(), points.end());
    return points;
}
} // namespace

// Box2D's chains collide on one side only, chosen by the order of the points. Running the same
// points backwards gives a second chain that covers the other side.
b2Shape* ChainShape::MakeBackFaceShape()
{
    b2ChainShape* chain = new b2ChainShape();
    BuildChain(*chain, ReversedPointsOf(m_Vertices), m_Loop);
    return chain;
}

bool ChainShape::RefreshNativeShape(b2Shape& native)
{
    b2ChainShape& chain = static_cast<b2ChainShape&>(native);
    // Four points make four edges in a loop and three in an open chain. A fixture gets one
    // broad-phase proxy per edge when it is created, so a changed count cannot be refreshed in
    // place; false tells the caller that the fixture must be made anew.
    const int32 edges = m_Loop ? m_Vertices->Count() : m_Vertices->Count() - 1;
    if (chain.GetChildCount() != edges)
        return false;
    BuildChain(chain, PointsOf(m_Vertices), m_Loop);
    return true;
}

void ChainShape::RefreshBackFaceShape(b2Shape& native)
{
    // Does not test the edge count itself. The back has as many edges as the front, so call this
    // only after RefreshNativeShape has returned true for the same points.
    BuildChain(static_cast<b2ChainShape&>(native), ReversedPointsOf(m_Vertices), m_Loop);
}
} // namespace GamePhysics
