#pragma once
// The script module "QuarnEngine.CoreModule.dll", the core of the engine's script API.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/Core/Generated/QuarnEngineCoreModule.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after ScriptRuntime::Initialize() and before the
// modules whose classes derive from these.
void RegisterCoreModuleScripts();
} // namespace QuarnEngine
