#pragma once
// The player's work per level: LevelProgressLoader gives back, once the level is set up, the bridge (and
// the placed objects) that were there when the level was last left, or the named bridge store's
// current bridge when the start choice asks for it or nothing is saved; LevelProgressSaver stores the
// bridge and the placed objects in the autosave slot before every scene change made through
// SceneLoadGate and before the save store's pause and quit saves (the store writes the file then), and,
// on entering kOverlayOne, in the slot of the game mode (1 or 2), writing the file at once. A level leaves
// nothing of its bridge behind for the next scene. Main thread.
#include "Game/LevelState/StateListenerBehaviour.h"

namespace KolvaneProtocolBuffersModel
{
class ObjectStateListMessage;
}

namespace Brenvik
{
class BridgeController;
class EditorObjectRegistry;
class LevelSource;
class NamedBridgeStore;
class ObjectPlacementTool;
class SaveGameStore;
class SceneStartSequencer;
class StartChoice;

class LevelProgressSlots final : public System::Object
{
    SCRIPT_CLASS(LevelProgressSlots, System::Object)

public:
    SCRIPT_HIDDEN static constexpr const char* kAutosave = "autosave";
    SCRIPT_HIDDEN static constexpr const char* kModeOne = "finished-mode-1";
    SCRIPT_HIDDEN static constexpr const char* kModeTwo = "finished-mode-2";
};

class LevelProgressLoader final : public StateListenerBehaviour
{
    SCRIPT_CLASS(LevelProgressLoader, StateListenerBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    void BeginLoad();
    void Load();
    void LoadFromBridgeStore();

    Ref<BridgeController> bridge;
    Ref<LevelSource> levelProvider;
    Ref<StartChoice> startChoice;
    Ref<NamedBridgeStore> bridgeStore;
    Ref<ObjectPlacementTool> placementTool;
    Ref<SceneStartSequencer> levelSetUp;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();

    Ref<System::Action<>> m_OnReady;
    Ref<System::Action<>> m_OnReload;
};

class LevelProgressSaver final : public StateListenerBehaviour
{
    SCRIPT_CLASS(LevelProgressSaver, StateListenerBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    void SaveAutosave();
    void OnBeforeSceneLoad();
    void OnEnterOverlayOne() override;

    Ref<LevelSource> levelProvider;
    Ref<BridgeController> bridge;
    Ref<SaveGameStore> saveStore;
    Ref<EditorObjectRegistry> registry;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN void Save(const char* slot, bool write);

    Ref<System::Action<>> m_OnBeforeSceneLoad;
    Ref<System::Action<>> m_OnAutosave;
};
} // namespace Brenvik
