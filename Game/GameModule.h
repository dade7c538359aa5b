#pragma once
// The script module "Brenvik.dll", the game: one image and one namespace (Brenvik) for every folder
// under Game/. It reaches the engine only through the engine's script API, and the game maker's
// libraries (the standard script library, the level model) through their script classes.

namespace Brenvik
{
// Registers the module's script classes, then connects the areas that call up to the areas above them
// through the hooks the lower areas declare (Game/GameModule.cpp, above every area). Main thread, once,
// after the libraries and before the sample game.
void RegisterGameScripts();
// The module's class registration alone (Game/Generated/BrenvikGame.cpp, written by
// Tools/ScriptRegistrationGenerator).
void RegisterGameScriptClasses();
} // namespace Brenvik
