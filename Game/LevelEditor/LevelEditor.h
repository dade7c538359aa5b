#pragma once
// LevelEditor: the level editor's singleton: its tool mode (EditorToolMode; object editing at start) with ModeChanged
// (previous, current), the terrain layer the brush paints (0 or 1), the catalogue of editor object kinds, the two
// commands scene buttons relay to whichever tool listens, and the editor objects it resets to their editing state
// whenever the level enters the editing state (kStopped), once the current level is one made in the editor. Main
// thread; its events are swapped with compare-and-exchange.
#include "Game/EditorModes/EditorToolMode.h"
#include "Game/EditorModes/IEditorToolModeSource.h"
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelState/LevelState.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace Brenvik
{
class LevelSource;
class StateBroadcaster;

class LevelEditor final : public Ostrevan::Singleton<LevelEditor>, public IEditorToolModeSource
{
    SCRIPT_CLASS(LevelEditor, Ostrevan::Singleton<LevelEditor>)

public:
    // The broadcaster's state while the level is edited.
    static constexpr LevelState kEditingState = LevelState::kStopped;
    // The building state of a level of kind 1, in which the editor's object tools also act.
    static constexpr LevelState kBuildingState = LevelState::kAltBuilding;

    void Ctor();

    SCRIPT_EVENT_ON(ModeChanged, modeChanged, ModeChange)
    SCRIPT_EVENT_ON(CancelRequested, cancelRequested, System::Action<>)
    SCRIPT_EVENT_ON(SecondaryActionRequested, secondaryActionRequested, System::Action<>)

    EditorToolMode get_Mode() override { return mode; }
    // IEditorToolModeSource: the ModeChanged event's handlers.
    void AddModeChangedHandler(Ref<ModeChange> handler) override { add_ModeChanged(handler); }
    void RemoveModeChangedHandler(Ref<ModeChange> handler) override { remove_ModeChanged(handler); }
    // A new value is stored, announced (previous, new) and notified; an equal one changes nothing.
    void set_Mode(EditorToolMode value);
    int32_t get_TerrainLayer() { return terrainLayer; }
    // A new value is stored and notified (no event of its own).
    void set_TerrainLayer(int32_t value);
    // The first kind of that id in catalogue order; null when none.
    Ref<EditorObjectKind> FindObjectKind(EditorObjectKindId kindId);
    Ref<System::Collections::Generic::List<EditorObjectKind>> get_ObjectKinds() { return objectKinds; }
    // For scene buttons: raise their command when someone listens.
    void RequestCancel();
    void RequestSecondaryAction();
    // Every registered object that is resettable back to its editing state, by index, the count read
    // afresh at each step (a reset may register or drop objects).
    void ResetObjects();

    // Waits for the level provider and the broadcaster (both tracked).
    Ref<System::Object> OnInitialize() override;
    // In a level made in the editor: follows the broadcaster's state, subscribed once however often it
    // runs.
    void OnRefresh() override;
    void OnStateChanged(LevelState state);
    void OnDestroy();

    Ref<ModeChange> modeChanged;
    Ref<System::Collections::Generic::List<System::Object>> resettableObjects;
    Ref<System::Action<>> cancelRequested;
    Ref<System::Action<>> secondaryActionRequested;
    Ref<System::Collections::Generic::List<EditorObjectKind>> objectKinds;
    Ref<QuarnEngine::GameObject> portalMarkerPrefab;
    Ref<QuarnEngine::GameObject> switchTargetMarkerPrefab;
    Ref<QuarnEngine::GameObject> switchMarkerPrefab;
    EditorToolMode mode = EditorToolMode::Objects;
    int32_t terrainLayer = 0;
    Ref<StateBroadcaster> stateBroadcaster;
    Ref<LevelSource> levelProvider;

private:
    SCRIPT_HIDDEN void Unsubscribe();

    Ref<System::Action<LevelState>> m_OnStateChanged;
};
} // namespace Brenvik
