#pragma once
// GamePhysics shapes: the geometry a fixture is made from, in the body's frame. A fixture takes a copy
// of the shape's values when it is created. Each shape checks its values before Box2D sees them (Box2D
// asserts on a polygon of fewer than 3 distinct points or of no area), so a shape it would refuse makes
// no fixture and logs one error instead. Main thread only.
#include "ScriptAPI/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

class b2Body;
class b2Fixture;
struct b2FixtureDef;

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

    // True when Box2D takes the shape's values; else logs one error naming the operation.
    SCRIPT_HIDDEN virtual bool CheckBuildable(const char* operation) = 0;
    // Creates the Box2D fixture on the body from the definition with this shape; the values must be
    // buildable.
    SCRIPT_HIDDEN virtual b2Fixture* CreateNativeFixture(b2Body& body, b2FixtureDef& definition) = 0;

protected:
    float m_Density = 1.0f;
};

class CircleShape final : public Shape
{
    SCRIPT_CLASS(CircleShape, Shape)

public:
    void Ctor(float radius, float density);
    float get_Radius() const { return m_Radius; }
    void set_Radius(float value);
    Vector2 get_Position() const { return m_Position; }
    void set_Position(Vector2 value);

    SCRIPT_HIDDEN bool CheckBuildable(const char* operation) override;
    SCRIPT_HIDDEN b2Fixture* CreateNativeFixture(b2Body& body, b2FixtureDef& definition) override;

private:
    float m_Radius = 0.0f;
    Vector2 m_Position{};
};

class PolygonShape final : public Shape
{
    SCRIPT_CLASS(PolygonShape, Shape)

public:
    // Up to 8 points of a convex polygon, in any winding (Box2D takes the convex hull).
    void Ctor(Ref<System::Collections::Generic::List<Vector2>> vertices, float density);
    Ref<System::Collections::Generic::List<Vector2>> get_Vertices() { return m_Vertices; }
    // The box of the half extents about the centre, turned by angle radians.
    void SetAsBox(float halfWidth, float halfHeight, Vector2 center, float angle);

    SCRIPT_HIDDEN bool CheckBuildable(const char* operation) override;
    SCRIPT_HIDDEN b2Fixture* CreateNativeFixture(b2Body& body, b2FixtureDef& definition) override;

private:
    Ref<System::Collections::Generic::List<Vector2>> m_Vertices;
};
} // namespace GamePhysics
