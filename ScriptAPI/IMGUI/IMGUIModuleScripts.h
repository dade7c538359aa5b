#pragma once
// The script module "QuarnEngine.IMGUIModule.dll", the immediate-mode GUI part of the engine's script API.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/IMGUI/Generated/QuarnEngineIMGUIModule.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterIMGUIModuleScripts();
} // namespace QuarnEngine
