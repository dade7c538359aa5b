#pragma once
// Box2D's callbacks into the layer, one listener per world: the destruction listener keeps joint and
// fixture wrappers from outliving their Box2D objects, the contact filter reads the 32-bit categories and
// asks the world's ContactFilter, and the contact listener raises the fixtures' and the world's contact
// callbacks in the order Fixture.h gives, vetoed contacts included.
class b2World;

namespace GamePhysics
{
class World;
class WorldListener;

// Installs a new listener as the Box2D world's destruction listener, contact filter and contact listener;
// the caller owns it and deletes it after the Box2D world.
WorldListener* InstallWorldListener(World& world, b2World& native);
void DeleteWorldListener(WorldListener* listener);
} // namespace GamePhysics
