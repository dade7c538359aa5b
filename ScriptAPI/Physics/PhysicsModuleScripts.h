#pragma once
// The script module "QuarnEngine.PhysicsModule.dll", the 3D physics part of the engine's script API.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/Physics/Generated/QuarnEnginePhysicsModule.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterPhysicsModuleScripts();
} // namespace QuarnEngine

namespace QuarnEngine
{
// Offers the module's ray casts to the core image's ray-cast cache (ReflectionMethodsCache), so the
// canvas UI can cast without naming this module. Main thread, once, at the module's start.
void RegisterPhysicsQueryOperations();
} // namespace QuarnEngine
