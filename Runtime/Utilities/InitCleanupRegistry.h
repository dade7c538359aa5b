#pragma once
// Start-up and shut-down registry: engine modules place an InitCleanupNode in static storage and
// link it here; the player start-up runs every pending initialiser sorted by order, and its
// shutdown runs the clean-ups of the initialised records in the opposite order. Registration is an
// explicit call made by each module's registration function: a static library drops
// self-registering statics at link time. Threads: main thread only, during start-up and shutdown
// (registrations, removals and passes). The list has no lock.
#include <cstdint>

using InitCleanupFunction = void (*)(void* userData);

// One registration record, owned (in static storage, usually) by the module that adds it.
struct InitCleanupNode
{
    int32_t order = 0;        // lower initialises earlier and cleans up later
    void* userData = nullptr; // passed to both functions
    InitCleanupFunction initialize = nullptr;
    InitCleanupFunction cleanup = nullptr;
    bool initialized = false; // took part in an initialisation pass since the last clean-up
    InitCleanupNode* next = nullptr;
    InitCleanupNode* previous = nullptr; // null for the head
};

// The process-wide list (Add, Remove, ExecuteInitializations, ExecuteCleanup) is constant-
// initialised, so records may be linked at any point of static initialisation.
class InitCleanupRegistry
{
public:
    // Orders in use: the transform dispatcher creates itself at -2 so that the order-0 records can
    // register with it; thread-local keys drop their values at -1000000, after everything else.
    static constexpr int32_t kDefaultOrder = 0;

    constexpr InitCleanupRegistry() = default;
    InitCleanupRegistry(const InitCleanupRegistry&) = delete;
    InitCleanupRegistry& operator=(const InitCleanupRegistry&) = delete;

    // --- the process-wide list ---
    static InitCleanupRegistry& GetGlobal();
    // Fills the record, clears its initialized flag and pushes it at the head of the list.
    static void Add(InitCleanupNode& node, InitCleanupFunction initialize, InitCleanupFunction cleanup, int32_t order,
                    void* userData)
    {
        GetGlobal().AddNode(node, initialize, cleanup, order, userData);
    }
    // Unlinks the record; called by the module's exit-time clean-up.
    static void Remove(InitCleanupNode& node) { GetGlobal().RemoveNode(node); }
    // Player static start-up: runs the initialisers that have not run.
    static void ExecuteInitializations() { GetGlobal().RunInitializations(); }
    // Player static shutdown, before any other static clean-up.
    static void ExecuteCleanup() { GetGlobal().RunCleanup(); }

    // --- any list (the process-wide one, or a private one in tests) ---
    // A record that is already linked is moved to the head with its new fields, so a repeated
    // registration can never tie the list into a cycle.
    void AddNode(InitCleanupNode& node, InitCleanupFunction initialize, InitCleanupFunction cleanup, int32_t order,
                 void* userData);
    // Does nothing for a record that is not in this list, so a second removal leaves the list intact.
    void RemoveNode(InitCleanupNode& node);
    // Sorted by order, equal orders by record address: each record whose initialiser has not run
    // since the last clean-up pass has it called; every record is marked initialised.
    void RunInitializations();
    // The same order reversed: each initialised record has its clean-up called and is marked clear,
    // so the next initialisation pass runs every initialiser again.
    void RunCleanup();

    bool Contains(const InitCleanupNode& node) const;
    InitCleanupNode* GetHead() const { return m_Head; }

private:
    InitCleanupNode* m_Head = nullptr;
};
