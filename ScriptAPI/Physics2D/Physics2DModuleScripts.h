#pragma once
// The script module "QuarnEngine.Physics2DModule.dll", the 2D physics part of the engine's script API.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/Physics2D/Generated/QuarnEnginePhysics2DModule.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterPhysics2DModuleScripts();
} // namespace QuarnEngine

namespace QuarnEngine
{
// Offers the module's ray casts to the core image's ray-cast cache (ReflectionMethodsCache), so the
// canvas UI can cast without naming this module. Main thread, once, at the module's start.
void RegisterPhysics2DQueryOperations();
} // namespace QuarnEngine
