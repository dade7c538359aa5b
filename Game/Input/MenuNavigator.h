#pragma once
// MenuNavigator: a canvas menu driven by a pad. While it is the active input receiver, Up and Down move
// the UI selection through the menu's controls (higher on screen first, then further left, wrapping
// round), a held Left or Right moves a selected slider (1 a frame with whole numbers, else 0.015), and
// Submit clicks a button, flips a toggle (only without toggleOnSelect, which switches a toggle on as it
// is selected) or steps a text mesh dropdown round. With touch or the mouse it remembers a default control
// without showing a selection. The controls are collected one frame after RestartCollection, which
// scene events call by name (as MarkNotReady); before that it neither selects nor clears anything, so
// the selection stays as others made it. Main thread.
#include "Game/Input/InputModeController.h"
#include "Game/Input/InputReceiver.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/Selectable.h"
#include "StandIns/ScriptRuntime/List.h"

namespace Brenvik
{
class MenuNavigator : public InputReceiver
{
    SCRIPT_CLASS(MenuNavigator, InputReceiver)

public:
    void Ctor();

    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void Update();

    // Not ready, then the controls collected after one frame.
    void RestartCollection();
    void MarkNotReady() { ready = false; }
    // When ready: clears the event system's selection, then selects the control (none only clears).
    // Before that it does nothing.
    void Select(Ref<QuarnEngine::UI::Selectable> control);
    void OnAction(int32_t index, InputAction action, InputPhase phase);
    void OnDeviceChanged();

    // The controls under searchRoot (inactive ones too), else every enabled one, whose navigation is
    // not none, sorted by their positions.
    void CollectSelectables();
    bool IsSelectionValid();
    Ref<QuarnEngine::UI::Selectable> FindDefaultSelectable();
    Ref<QuarnEngine::UI::Selectable> SelectNext();
    Ref<QuarnEngine::UI::Selectable> SelectPrevious();

    bool toggleOnSelect = true;
    bool selectLastByDefault = false;
    Ref<QuarnEngine::GameObject> searchRoot;
    Ref<QuarnEngine::UI::EventSystem> eventSystem;
    Ref<System::Collections::Generic::List<QuarnEngine::UI::Selectable>> selectables;
    Ref<QuarnEngine::UI::Selectable> currentSelection;
    Ref<InputModeController> deviceTracker;
    bool ready = false;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    Ref<System::Collections::IEnumerator> CollectNextFrame();
    SCRIPT_HIDDEN bool UsesGamepad();
    SCRIPT_HIDDEN Ref<QuarnEngine::UI::Selectable> Step(int32_t direction);
    SCRIPT_HIDDEN void Submit();
};
} // namespace Brenvik
