#pragma once
// The script module "QuarnEngine.Physics2DModule.dll", the 2D physics part of the engine's script API.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/Physics2D/Generated/QuarnEnginePhysics2DModule.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterPhysics2DModuleScripts();
} // namespace QuarnEngine
