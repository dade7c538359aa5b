#pragma once
// The engine's singleton settings and service objects. GameManager (class ID 9) is their common
// base; GlobalGameManager (6) holds the managers kept for the whole run (time, input, player
// settings...), LevelGameManager (3) the ones that belong to a scene (render and lightmap
// settings...). Each live manager sits in its slot of the manager table (ManagerContext.h) and
// leaves it when destroyed. None of these three bases has serialized fields of its own.
//
// Threads: main thread.
#include "Runtime/BaseClasses/ObjectDefines.h"

class GameManager : public Object
{
    QUARN_DECLARE_OBJECT(GameManager, Object)
public:
    GameManager(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    // --- virtual operations appended to Object's; no manager of this engine overrides them ---
    virtual bool IsManagerReady() const { return true; }
    virtual void OnManagerLoaded() {}
    virtual void OnManagerUnloading() {}

    // Clears every table slot that holds this manager, so a destroyed manager is not found.
    void PreDestroyCleanup() override;

protected:
    ~GameManager() override = default;
};

class GlobalGameManager : public GameManager
{
    QUARN_DECLARE_OBJECT(GlobalGameManager, GameManager)
public:
    GlobalGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}
    // The name of the object's own class.
    const char* GetName() const override { return GetTypeRecord()->name; }

protected:
    ~GlobalGameManager() override = default;
};

class LevelGameManager : public GameManager
{
    QUARN_DECLARE_OBJECT(LevelGameManager, GameManager)
public:
    LevelGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}
    // The name of the object's own class.
    const char* GetName() const override { return GetTypeRecord()->name; }

protected:
    ~LevelGameManager() override = default;
};
