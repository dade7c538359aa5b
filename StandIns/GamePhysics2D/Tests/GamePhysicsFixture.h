#pragma once
// Tests of the game's physics layer: the runtime with the engine's core module and the layer's module
// registered, the log captured, and small scenes built in code.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/Fixture.h"
#include "StandIns/GamePhysics2D/Shapes.h"
#include "StandIns/GamePhysics2D/World.h"

#include <cstddef>

namespace GamePhysicsTests
{
using GamePhysics::Body;
using GamePhysics::World;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;

class GamePhysicsFixture : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    GamePhysicsFixture() : ScriptAPIFixture({"GamePhysics.dll"}) {}

    size_t CountErrors() const;
    // A world with gravity (0, -10) and a static ground box of half extents (10, 0.5) at the origin.
    Ref<World> MakeWorldWithGround();
    // A dynamic body with a circle fixture of the radius at the position.
    static Ref<Body> MakeBall(World& world, Vector2 position, float radius = 0.5f);
    // A body with a polygon fixture: the box of the half extents about the body origin.
    static Ref<Body> MakeBox(World& world, Vector2 position, Vector2 halfExtents, int32_t bodyType);
};
} // namespace GamePhysicsTests
