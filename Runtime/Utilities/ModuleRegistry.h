#pragma once
// The engine modules present in this build, each with an initialise and a clean-up callback. Each
// module's registration function (called by the generated list, RegisterModules) adds its
// description; the start-up table's "engine modules" step initialises them once, after the job
// system, and its clean-up runs the clean-ups newest first and forgets the modules, so a later
// start-up registers them again. Main thread only, during start-up and shutdown.
#include <cstddef>

// Two component class names: {dependent, required} or {type, conflicting type}. Names, not type
// records, so a module may name classes that this build does not register (such rows are inert).
struct ComponentTypePair
{
    const char* first = nullptr;
    const char* second = nullptr;
};

struct ModuleDescription
{
    const char* name = nullptr;
    void (*initialize)() = nullptr; // null: nothing to do
    void (*cleanup)() = nullptr;    // null: nothing to undo
    // The module's component relations, read by the component requirement tables (after the core
    // rows, in registry order).
    const ComponentTypePair* componentRequirements = nullptr;
    size_t componentRequirementCount = 0;
    const ComponentTypePair* componentConflicts = nullptr; // each row in both directions, as declared
    size_t componentConflictCount = 0;
    const char* const* componentsAllowingMultiple = nullptr;
    size_t componentsAllowingMultipleCount = 0;
};

// A second registration under the same name is ignored; so is one past kMaxModules.
void RegisterModule(const ModuleDescription& module);
// Runs every registered module's initialiser that has not run yet.
void InitializeModules();
// Runs the clean-ups of the initialised modules, newest first, and empties the list.
void CleanupModules();

size_t GetRegisteredModuleCount();
// In registration order; null past the end.
const ModuleDescription* GetRegisteredModule(size_t index);
// Null when no module of that name is registered.
const ModuleDescription* FindModule(const char* name);
bool IsModuleInitialized(const char* name);
