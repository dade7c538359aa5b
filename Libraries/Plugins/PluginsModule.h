#pragma once
// The script module "Ostrevan.Plugins.dll": the small plugin behaviours and helpers that levels and menus
// use (the shape component, the shape builder of editor objects, the highlight tint). It reaches the
// engine only through the engine's script API.

namespace OstrevanPlugins
{
// Registers the module's script classes (Libraries/Plugins/Generated/OstrevanPlugins.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the standard script library, before the game.
void RegisterPluginsScripts();
} // namespace OstrevanPlugins
