#pragma once
// The script module "QuarnEngine.QuarnWebRequestModule.dll", the web request part of the engine's
// script API.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/QuarnWebRequest/Generated/QuarnEngineQuarnWebRequestModule.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterQuarnWebRequestModuleScripts();
} // namespace QuarnEngine
