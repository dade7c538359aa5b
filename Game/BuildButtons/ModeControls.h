#pragma once
// The building mode controls: one control per mode of the joint mover, each with a ModeValue (the mode's
// number as an integer value node). ModeButton sets its mode on click; ModeToggle sets it when the player
// switches the toggle on, and switches itself on (never off) when a refresh finds its mode current, without
// setting the mode again; SelectedModePanel shows its children while its mode is current, re-evaluated
// only when the mover or the mode value changed; AdjacentModeButton clicks the button of the next (or,
// backwards, the previous) item after the current mode's, cyclically, skipping hidden items and buttons
// that are not interactable. References not found are logged by the resolution and then fail with a null
// reference; so does a null item. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"
#include "ScriptAPI/UI/Toggle.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
class JointMover;

class ModeValue final : public Ostrevan::ValueNode<int32_t>
{
    SCRIPT_CLASS(ModeValue, Ostrevan::ValueNode<int32_t>)

public:
    // The value is modeNumber from the initialisation on, also while the node is inactive (a hidden item
    // keeps its mode).
    Ref<System::Object> OnInitialize() override;
    void OnDeactivate() override;
    int32_t Compute() override { return modeNumber; }

    int32_t modeNumber = 0;
};

class SelectedModePanel final : public UiVisibilityController
{
    SCRIPT_CLASS(SelectedModePanel, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<ModeValue> modeSource;
    Ref<JointMover> jointMover;
};

class ModeButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(ModeButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<ModeValue> modeSource;
    Ref<JointMover> jointMover;
};

class ModeToggle final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ModeToggle, Ostrevan::ExtendedBehaviour)

public:
    // The base routine, the two references, then the object's own toggle.
    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();
    void OnRefresh() override;
    void StartListening();
    void StopListening();
    void OnToggleChanged(bool isOn);

    Ref<ModeValue> modeSource;
    Ref<JointMover> jointMover;
    Ref<QuarnEngine::UI::Toggle> toggle;
    bool listening = false;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};

class AdjacentModeButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(AdjacentModeButton, ButtonClickHandler)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<System::Collections::Generic::List<ModeValue>> items;
    bool backwards = false;
    Ref<JointMover> jointMover;
};
} // namespace Brenvik
