#pragma once
// The script module "QuarnEngine.DirectorModule.dll", the director part of the engine's script API.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/Director/Generated/QuarnEngineDirectorModule.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterDirectorModuleScripts();
} // namespace QuarnEngine
