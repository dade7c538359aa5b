/*
 * Keeps each fixture's density in a temporary map keyed by the fixture's address, sets it to 0 for
 * the call, then walks the body's list afresh to restore it.
 */
#include "Modules/Physics2D/FixtureMass2D.h"

#include "Runtime/Core/Containers/hash_map.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

void RunWithoutFixtureDensities(b2Body& body, void (*call)(b2Body& body, void* context), void* context)
{
    // By fixture, not by place: the call may destroy some of them.
    core::hash_map<const b2Fixture*, float> densities(kMemTempAlloc);
    for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        densities.insert(fixture, fixture->GetDensity());
        fixture->SetDensity(0.0f);
    }
    call(body, context);
    // A fixture the map does not hold keeps the density it has.
    for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (const float* density = densities.find_value(fixture))
            fixture->SetDensity(*density);
}
