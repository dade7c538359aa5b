#pragma once
// The saver of the player's work per level: it stores the bridge and the placed objects in the autosave
// slot of LevelProgressSlots before every scene change made through SceneLoadGate and before the save
// store's pause and quit saves (the store writes the file then), and, on entering kOverlayOne, in the slot
// of the game mode (1 or 2), writing the file at once. A level leaves nothing of its bridge behind for the
// next scene. Main thread.
#include "Game/LevelState/StateListenerBehaviour.h"

namespace Brenvik
{
class BridgeController;
class EditorObjectRegistry;
class LevelSource;
class SaveGameStore;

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
