#pragma once
// The script module "QuarnEngine.AudioModule.dll", the audio part of the engine's script API.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/Audio/Generated/QuarnEngineAudioModule.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterAudioModuleScripts();
} // namespace QuarnEngine
