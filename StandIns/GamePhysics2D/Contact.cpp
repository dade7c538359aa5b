/*
 * Passes a script's calls through to the Box2D contact it was handed. Each member here fetches the
 * pointer through RequireNative first, so once SetNative has put null there, a call raises instead
 * of reading a contact Box2D may have freed.
 */
#include "StandIns/GamePhysics2D/Contact.h"

#include "StandIns/GamePhysics2D/Fixture.h"

#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

namespace GamePhysics
{
b2Contact* Contact::RequireNative()
{
    if (m_Native == nullptr)
        ScriptRuntime::ThrowNullReference();
    return m_Native;
}

Ref<Fixture> Contact::get_FixtureA()
{
    return Ref<Fixture>(Fixture::FromNative(RequireNative()->GetFixtureA()));
}

Ref<Fixture> Contact::get_FixtureB()
{
    return Ref<Fixture>(Fixture::FromNative(RequireNative()->GetFixtureB()));
}

Vector2 Contact::GetWorldPoint(int32_t index)
{
    b2Contact* native = RequireNative();
    // Box2D fills only the first pointCount entries of the world manifold, so an index past them
    // would read unset numbers.
    if (index < 0 || index >= native->GetManifold()->pointCount)
        return Vector2{};
    b2WorldManifold manifold;
    native->GetWorldManifold(&manifold);
    return Vector2{manifold.points[index].x, manifold.points[index].y};
}

int32_t Contact::get_PointCount()
{
    return RequireNative()->GetManifold()->pointCount;
}

bool Contact::get_IsTouching()
{
    return RequireNative()->IsTouching();
}

bool Contact::get_Enabled()
{
    return RequireNative()->IsEnabled();
}

void Contact::set_Enabled(bool value)
{
    RequireNative()->SetEnabled(value);
}
} // namespace GamePhysics
