#pragma once
// The script module "QuarnEngine.UIModule.dll", the canvas module's part of the engine's script API: the
// canvas (where the canvas manager finds the will-render call), canvas groups, the canvas renderer, the
// rectangle transform helpers and the UI profiler.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/UIModule/Generated/QuarnEngineUIModule.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterUIModuleScripts();
} // namespace QuarnEngine
