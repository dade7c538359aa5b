#pragma once
// The script module "Splines.dll", namespace Splines: a small layer of our own in place of the spline
// plugin the game was written against. It keeps only what the game's scenes use of it: the spline
// computer component that a scene object carries, and the spline user base whose spline is set to one.
// Left out: control points, evaluation and sampling, meshes, followers and every editor tool. It reaches
// the engine only through the engine's script API.

namespace Splines
{
// Registers the module's script classes (StandIns/Splines/Generated/Splines.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the standard script library, before the game.
void RegisterSplinesScripts();
} // namespace Splines
