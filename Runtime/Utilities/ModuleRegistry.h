#pragma once
// The engine modules of this build, each with an initialise and a clean-up callback. Each module's
// registration function (RegisterModule_<Name>, called by the generated list RegisterModules) adds
// its description; the start-up table's "engine modules" step registers the TLS module and the job
// system's record first, then the list, and initialises the entries top to bottom, once, after the
// job system. Clean-up also runs top to bottom (not reversed) and forgets the modules, so a later
// start-up registers them again. A module registered twice has two entries: its callbacks keep a
// loaded flag of their own, so the repeated entries do nothing. Main thread only, during start-up
// and shutdown.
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

// Appends an entry, also for a name already registered. One past kMaxModuleEntries is refused with
// an error.
constexpr size_t kMaxModuleEntries = 128;
void RegisterModule(const ModuleDescription& module);
// Runs, top to bottom, the initialiser of every entry that has not run.
void InitializeModules();
// Runs, top to bottom, the clean-ups of the entries that were initialised, and empties the list.
void CleanupModules();

// Entries, repeats included.
size_t GetRegisteredModuleCount();
// In registration order; null past the end.
const ModuleDescription* GetRegisteredModule(size_t index);
// The first entry of that name; null when there is none.
const ModuleDescription* FindModule(const char* name);
bool IsModuleInitialized(const char* name);
