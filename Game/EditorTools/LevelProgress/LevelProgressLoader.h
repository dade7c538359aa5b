#pragma once
// The loader of the player's work per level: once the level is set up, it gives back the bridge (and the
// placed objects) that were there when the level was last left (the autosave slot of LevelProgressSlots),
// or the named bridge store's current bridge when the start choice asks for it or nothing is saved.
// Main thread.
#include "Game/LevelState/StateListenerBehaviour.h"

namespace Brenvik
{
class BridgeController;
class LevelSource;
class NamedBridgeStore;
class ObjectPlacementTool;
class SceneStartSequencer;
class StartChoice;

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
} // namespace Brenvik
