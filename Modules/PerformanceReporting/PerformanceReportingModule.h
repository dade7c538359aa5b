#pragma once
// The performance reporting module's entry in the engine's module registry.

void RegisterModule_PerformanceReporting();
bool IsModuleLoaded_PerformanceReporting();
