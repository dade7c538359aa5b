#pragma once
// RuntimeInitializeOnLoadManager (class ID 300): the script methods marked to run at fixed moments
// of start-up and scene loading, loaded from the first data file into slot 16 of the manager
// table. So far only the manager itself exists, so the start-up can load and hold it; its method
// lists and their calls arrive with the script start-up.
//
// Threads: main thread.
#include "Runtime/BaseClasses/GameManager.h"

class RuntimeInitializeOnLoadManager final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(RuntimeInitializeOnLoadManager, GlobalGameManager)
public:
    RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

protected:
    ~RuntimeInitializeOnLoadManager() override = default;
};

// The manager in slot 16, or null before it is loaded.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();
