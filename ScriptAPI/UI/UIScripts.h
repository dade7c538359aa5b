#pragma once
// The script module "QuarnEngine.UI.dll", the UI package: the event system, graphics, the selectable
// controls, the canvas element rebuild registry and the containers they share. It reaches the engine only
// through the engine's script API and the canvas module's part of it.

namespace QuarnEngine::UI
{
// Registers the module's script classes (ScriptAPI/UI/Generated/QuarnEngineUI.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the canvas module's part of the script API
// and before the packages whose classes derive from its graphics and controls.
void RegisterUIScripts();
} // namespace QuarnEngine::UI
