#include "Modules/Physics2D/WorldContactFilter2D.h"

bool WorldContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
}
