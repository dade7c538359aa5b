#pragma once
// The script module "QuarnEngine.GameCenterModule.dll", the platform game service's part of the engine's
// script API: the social platform's access point and the platform's screens.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/GameCenter/Generated/QuarnEngineGameCenterModule.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterGameCenterModuleScripts();
} // namespace QuarnEngine
