#pragma once
// The script module "Ostrevan.StandardScripts.dll", the game maker's general script library: the
// behaviour base with its managed initialisation, routine handles and awaitables, the initialisation
// batch, singletons, component lookup, typed value nodes, stepped routines, main-thread action queues,
// state sequences, timing scopes, the filtered log hook, message texts and small transform, clock, text
// and reflection helpers. It reaches the engine only through the engine's script API.

namespace Ostrevan
{
// Registers the module's script classes (Libraries/StandardScripts/Generated/OstrevanStandardScripts.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the engine's modules and
// before the game's.
void RegisterStandardScripts();
} // namespace Ostrevan
