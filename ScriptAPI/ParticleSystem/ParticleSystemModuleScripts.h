#pragma once
// The script module "QuarnEngine.ParticleSystemModule.dll", the particle-system part of the engine's script API.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/ParticleSystem/Generated/QuarnEngineParticleSystemModule.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterParticleSystemModuleScripts();
} // namespace QuarnEngine
