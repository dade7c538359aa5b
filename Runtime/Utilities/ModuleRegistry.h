#pragma once
// The engine modules present in this build, each with an initialise and a clean-up callback. Each
// module's registration function (called by the generated list, RegisterModules) adds its
// description; the start-up table's "engine modules" step initialises them once, after the job
// system, and its clean-up runs the clean-ups newest first and forgets the modules, so a later
// start-up registers them again. Main thread only, during start-up and shutdown.
#include <cstddef>

struct ModuleDescription
{
    const char* name = nullptr;
    void (*initialize)() = nullptr; // null: nothing to do
    void (*cleanup)() = nullptr;    // null: nothing to undo
};

// A second registration under the same name is ignored; so is one past kMaxModules.
void RegisterModule(const ModuleDescription& module);
// Runs every registered module's initialiser that has not run yet.
void InitializeModules();
// Runs the clean-ups of the initialised modules, newest first, and empties the list.
void CleanupModules();

size_t GetRegisteredModuleCount();
// Null when no module of that name is registered.
const ModuleDescription* FindModule(const char* name);
bool IsModuleInitialized(const char* name);
