#pragma once
// The script module "Brenvik.dll", the game: one image and one namespace (Brenvik) for every folder
// under Game/. It reaches the engine only through the engine's script API, and the game maker's
// libraries (the standard script library, the level model) through their script classes.

namespace Brenvik
{
// Registers the module's script classes (Game/Generated/BrenvikGame.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the libraries and before the sample game.
void RegisterGameScripts();
} // namespace Brenvik
