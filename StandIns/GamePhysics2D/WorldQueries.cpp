// The world's queries: ray casts and box queries over Box2D's broad phase, calling script code (or a
// native receiver) per fixture with the world's changes held until the query ends.
#include "StandIns/GamePhysics2D/Box2DConversions.h"
#include "StandIns/GamePhysics2D/FiniteValues.h"
#include "StandIns/GamePhysics2D/Fixture.h"
#include "StandIns/GamePhysics2D/RaiseInWorld.h"
#include "StandIns/GamePhysics2D/RayReceiver.h"
#include "StandIns/GamePhysics2D/World.h"
#include "Runtime/Geometry/SegmentCheck.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

namespace GamePhysics
{
namespace
{
using RayCallback = System::Func<float(Ref<Fixture>, Vector2, Vector2, float)>;
using BoxCallback = System::Func<bool(Ref<Fixture>)>;

class RayReport final : public b2RayCastCallback
{
public:
    explicit RayReport(RayCallback& callback) : m_Callback(callback) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        return m_Callback.Invoke(Ref<Fixture>(Fixture::FromNative(fixture)), ToVector2(point), ToVector2(normal),
                                 fraction);
    }

private:
    RayCallback& m_Callback;
};

class NativeRayReport final : public b2RayCastCallback
{
public:
    explicit NativeRayReport(RayReceiver& receiver) : m_Receiver(receiver) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        return m_Receiver.ReportFixture(*Fixture::FromNative(fixture), ToVector2(point), ToVector2(normal), fraction);
    }

private:
    RayReceiver& m_Receiver;
};

class BoxReport final : public b2QueryCallback
{
public:
    explicit BoxReport(BoxCallback& callback) : m_Callback(callback) {}
    bool ReportFixture(b2Fixture* fixture) override
    {
        Fixture* wrapper = Fixture::FromNative(fixture);
        if (wrapper->GetNativeBack() == fixture)
            return true; // the fixture is reported once, with its front
        return m_Callback.Invoke(Ref<Fixture>(wrapper));
    }

private:
    BoxCallback& m_Callback;
};
} // namespace

void World::RayCast(Ref<RayCallback> callback, Vector2 from, Vector2 to)
{
    RequireAlive();
    if (callback.IsNull())
        ScriptRuntime::ThrowArgumentNull("callback");
    RayReport report(*callback);
    CastRay(report, from, to);
}

void World::RayCast(RayReceiver& receiver, Vector2 from, Vector2 to)
{
    RequireAlive();
    NativeRayReport report(receiver);
    CastRay(report, from, to);
}

void World::CastRay(b2RayCastCallback& report, Vector2 from, Vector2 to)
{
    if (RefuseNonFinite("World.RayCast", {from.x, from.y, to.x, to.y}))
        return;
    // Box2D asserts (and ends the process) on a segment whose squared length is 0 in float, which
    // takes in ends that differ by less than about 1e-23.
    if (!Geometry::IsSegmentCastable(Vector2f(from.x, from.y), Vector2f(to.x, to.y)))
        return;
    WorldCallbackScope scope(*this);
    m_Native->RayCast(&report, ToLibrary(from), ToLibrary(to));
}

void World::QueryAABB(Ref<BoxCallback> callback, Vector2 lower, Vector2 upper)
{
    RequireAlive();
    if (callback.IsNull())
        ScriptRuntime::ThrowArgumentNull("callback");
    if (RefuseNonFinite("World.QueryAABB", {lower.x, lower.y, upper.x, upper.y}))
        return;
    b2AABB box;
    box.lowerBound = ToLibrary(lower);
    box.upperBound = ToLibrary(upper);
    BoxReport report(*callback);
    WorldCallbackScope scope(*this);
    m_Native->QueryAABB(&report, box);
}
} // namespace GamePhysics
