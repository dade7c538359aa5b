#pragma once
// The module record that sits with the job system: no component relations, and callbacks that only
// keep its loaded flag (the job system itself starts in its own start-up step). Registered second,
// after the TLS module, by the start-up's module step. Main thread.
void RegisterModule_Jobs();
bool IsModuleLoaded_Jobs();
