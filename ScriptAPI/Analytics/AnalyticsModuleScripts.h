#pragma once
// The script module "QuarnEngine.QuarnAnalyticsModule.dll", the engine analytics' part of the script
// API: the service class Analytics, custom event data, and the classes whose static methods the engine
// calls when the session or the downloaded configuration changes.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/Analytics/Generated/QuarnEngineQuarnAnalyticsModule.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterAnalyticsModuleScripts();
} // namespace QuarnEngine
