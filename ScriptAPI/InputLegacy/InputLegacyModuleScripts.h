#pragma once
// The script module "QuarnEngine.InputLegacyModule.dll", the legacy input module's part of the engine's
// script API: the per-frame mouse dispatch to scene objects and the camera ray casts it makes. Input and
// Touch stay in the core module, which the core UI and the gesture kit read them from.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/InputLegacy/Generated/QuarnEngineInputLegacyModule.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterInputLegacyModuleScripts();
} // namespace QuarnEngine
