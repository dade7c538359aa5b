#pragma once
// GamePhysics shapes: the geometry a fixture is made from, in the body's frame. A fixture builds its Box2D
// shape from the shape's values when it is made, and again (in place where Box2D allows) at
// Fixture.RefreshShape. Polygon and chain shapes keep the caller's vertex list itself, not a copy. Each
// shape checks its values before Box2D sees them (Box2D asserts on a polygon of fewer than 3 distinct
// points or of no area, and on a chain with too few or too close points), so a shape it would refuse
// makes no fixture and logs one error instead. Main thread only.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

class b2Body;
class b2Fixture;
class b2Shape;
struct b2FixtureDef;
struct b2Transform;

namespace GamePhysics
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;

class Shape : public System::Object
{
    SCRIPT_CLASS(Shape, System::Object)

public:
    float get_Density() const { return m_Density; }
    // A negative or non-finite density is refused.
    void set_Density(float value);

    // Whether the two shapes, placed at the positions and angles (radians), overlap: some pair of their
    // children (a chain has one per edge) whose boxes overlap lies closer than ten float epsilons, with
    // the shapes' skin radii counted or not. False when either shape is not buildable (one error).
    static bool Overlap(Ref<Shape> a, Ref<Shape> b, bool useRadii, Vector2 positionA, float angleA,
                        Vector2 positionB, float angleB);
    // The same test on Box2D shapes already built (a fixture's), placed by the transforms: for callers
    // that test against many fixtures and should not build each one's shape again.
    SCRIPT_HIDDEN static bool OverlapBuilt(const b2Shape& a, const b2Shape& b, bool useRadii,
                                           const b2Transform& placementA, const b2Transform& placementB);

    // True when Box2D takes the shape's values; else logs one error naming the operation.
    SCRIPT_HIDDEN virtual bool CheckBuildable(const char* operation) = 0;
    // A new Box2D shape of the values (the caller deletes it); the values must be buildable.
    SCRIPT_HIDDEN virtual b2Shape* MakeNativeShape() = 0;
    // Rewrites the fixture's Box2D shape from the values, in place; false when the shape cannot be
    // rewritten in place (the fixture is then made again).
    SCRIPT_HIDDEN virtual bool RefreshNativeShape(b2Shape& native) = 0;
    // A Box2D shape facing the other way, for shapes whose Box2D form collides on one side only (the
    // caller deletes it); null for the others.
    SCRIPT_HIDDEN virtual b2Shape* MakeBackFaceShape() { return nullptr; }
    // Rewrites the back face's Box2D shape in place, after RefreshNativeShape rewrote the front.
    SCRIPT_HIDDEN virtual void RefreshBackFaceShape(b2Shape&) {}
    // Creates the Box2D fixture on the body from the definition with a shape of the values.
    SCRIPT_HIDDEN b2Fixture* CreateNativeFixture(b2Body& body, b2FixtureDef& definition);
    // Creates the second Box2D fixture of a shape with a back face; null for the others.
    SCRIPT_HIDDEN b2Fixture* CreateBackFaceFixture(b2Body& body, b2FixtureDef& definition);

protected:
    float m_Density = 1.0f;
};

class CircleShape final : public Shape
{
    SCRIPT_CLASS(CircleShape, Shape)

public:
    void Ctor(float radius, float density);
    float get_Radius() const { return m_Radius; }
    // A negative or non-finite radius is refused; 0 is kept, but no fixture is built with it.
    void set_Radius(float value);
    Vector2 get_Position() const { return m_Position; }
    void set_Position(Vector2 value);

    SCRIPT_HIDDEN bool CheckBuildable(const char* operation) override;
    SCRIPT_HIDDEN b2Shape* MakeNativeShape() override;
    SCRIPT_HIDDEN bool RefreshNativeShape(b2Shape& native) override;

private:
    float m_Radius = 0.0f;
    Vector2 m_Position{};
};

class PolygonShape final : public Shape
{
    SCRIPT_CLASS(PolygonShape, Shape)

public:
    // Up to 8 points of a convex polygon, in any winding (Box2D takes the convex hull); the shape keeps
    // the list itself (null: a new empty one).
    void Ctor(Ref<System::Collections::Generic::List<Vector2>> vertices, float density);
    Ref<System::Collections::Generic::List<Vector2>> get_Vertices() { return m_Vertices; }
    // Rewrites the list as the box of the half extents about the centre, turned by angle radians.
    void SetAsBox(float halfWidth, float halfHeight, Vector2 center, float angle);

    SCRIPT_HIDDEN bool CheckBuildable(const char* operation) override;
    SCRIPT_HIDDEN b2Shape* MakeNativeShape() override;
    SCRIPT_HIDDEN bool RefreshNativeShape(b2Shape& native) override;

private:
    Ref<System::Collections::Generic::List<Vector2>> m_Vertices;
};

// A chain of edges through the points, closed back to the first when it is a loop, solid from both
// sides. It has no area, so its fixtures add no mass. Box2D's chain edges collide from one side only
// (the right of each edge's direction), so a chain fixture is two Box2D fixtures of the same wrapper:
// the chain and the chain through the points in reverse order.
class ChainShape final : public Shape
{
    SCRIPT_CLASS(ChainShape, Shape)

public:
    // At least 2 points (3 for a loop), each farther than Box2D's linear slop from the one before; the
    // shape keeps the list itself (null: a new empty one).
    void Ctor(Ref<System::Collections::Generic::List<Vector2>> vertices, bool loop);
    Ref<System::Collections::Generic::List<Vector2>> get_Vertices() { return m_Vertices; }
    bool get_IsLoop() const { return m_Loop; }
    void set_IsLoop(bool value) { m_Loop = value; }

    SCRIPT_HIDDEN bool CheckBuildable(const char* operation) override;
    SCRIPT_HIDDEN b2Shape* MakeNativeShape() override;
    SCRIPT_HIDDEN b2Shape* MakeBackFaceShape() override;
    // In place while the number of edges stays (each edge has its broad-phase proxy); else false.
    SCRIPT_HIDDEN bool RefreshNativeShape(b2Shape& native) override;
    SCRIPT_HIDDEN void RefreshBackFaceShape(b2Shape& native) override;

private:
    Ref<System::Collections::Generic::List<Vector2>> m_Vertices;
    bool m_Loop = false;
};
} // namespace GamePhysics
