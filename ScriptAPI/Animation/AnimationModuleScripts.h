#pragma once
// The script module "QuarnEngine.AnimationModule.dll", the animation part of the engine's script API.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/Animation/Generated/QuarnEngineAnimationModule.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterAnimationModuleScripts();
} // namespace QuarnEngine
