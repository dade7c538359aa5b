#pragma once
// The script module "GamePhysics.dll": the game's own 2D physics library, script classes over Box2D
// (world, bodies, fixtures, shapes, joints, contacts, queries). It reaches the engine only through the
// script API.

namespace GamePhysics
{
// Registers the module's script classes (StandIns/GamePhysics2D/Generated/GamePhysics.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the engine's modules and the maker's
// libraries, before the game's modules.
void RegisterGamePhysicsScripts();
} // namespace GamePhysics
