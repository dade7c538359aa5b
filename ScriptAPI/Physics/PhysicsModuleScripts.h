#pragma once
// The script module "QuarnEngine.PhysicsModule.dll", the 3D physics part of the engine's script API.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/Physics/Generated/QuarnEnginePhysicsModule.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterPhysicsModuleScripts();
} // namespace QuarnEngine
