#pragma once
// RuntimeInitializeOnLoadManager (class ID 300): the script methods marked to run at fixed moments of start-up and
// scene loading, loaded from the first data file into slot 16 of the manager table. Its class callbacks hook the load
// times into the player's stages: subsystem registration and after-assemblies-loaded once every global manager is
// loaded, before-splash-screen when the first scene is about to load, and before-scene-load when the player's first
// scene is about to wake (willIntegrateLoadedScene, RunInitializeOnLoadForIntegratingScene). The scene load runs the
// after-scene-load list (load time 0) once the first scene is awake and loaded.
//
// Threads: main thread.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Scripting/RuntimeInitializeOnLoadMethods.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"

class RuntimeInitializeOnLoadManager final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(RuntimeInitializeOnLoadManager, GlobalGameManager)
    // The record's fields after the base's (RuntimeInitializeOnLoadMethods::Transfer).
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    static void InitializeClass();
    static void CleanupClass();

    const RuntimeInitializeOnLoadMethods& GetMethods() const { return m_Methods; }
    RuntimeInitializeOnLoadMethods& GetMethods() { return m_Methods; }

protected:
    ~RuntimeInitializeOnLoadManager() override = default;

private:
    RuntimeInitializeOnLoadMethods m_Methods;
};

// The manager in slot 16, or null before it is loaded.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();
// Runs the load time's lists of the manager in slot 16; nothing while the slot is empty.
void ExecuteInitializeOnLoad(int32_t loadTime);
