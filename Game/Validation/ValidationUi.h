#pragma once
// The validator's user interface: the validate and clear buttons, visibility by level issue, by validator
// state and by whether the selected object has issues, the list of the selected object's issue texts with
// its items' value and label, and a component that clears the last results a frame after its screen
// opens. The buttons and the visibility controllers act on a validator resolved in the scene; the label
// and the reset use the validator's singleton. Main thread.
#include "Game/Menus/TargetedButton.h"
#include "Game/Menus/TextDisplay.h"
#include "Game/Session/SelectionManager.h"
#include "Game/UiState/TypedUiVisibilityController.h"
#include "Game/Validation/LevelValidator.h"
#include "ScriptAPI/Core/Transform.h"

namespace Ostrevan
{
class RoutineHandle;
}

namespace Brenvik
{
// Runs the object checks with threshold 2: warnings already end a test.
class ValidateButton final : public TargetedButton<LevelValidator>
{
    SCRIPT_CLASS(ValidateButton, TargetedButton<LevelValidator>)

public:
    SCRIPT_HIDDEN static constexpr int32_t kThreshold = ValidationStates::kWarnings;
    void OnClick() override;
};

class ClearValidationButton final : public TargetedButton<LevelValidator>
{
    SCRIPT_CLASS(ClearValidationButton, TargetedButton<LevelValidator>)

public:
    void OnClick() override;
};

// Visible when the level's issues hold any bit of shownIssues; hidden for an empty list.
class ValidationIssueVisibility final : public TypedUiVisibilityController<LevelValidator>
{
    SCRIPT_CLASS(ValidationIssueVisibility, TypedUiVisibilityController<LevelValidator>)

public:
    void OnRefresh() override;

    Ref<System::Collections::Generic::List<int32_t>> shownIssues;
};

// Visible while the validator's state is one of shownStates.
class ValidationStateVisibility final : public TypedUiVisibilityController<LevelValidator>
{
    SCRIPT_CLASS(ValidationStateVisibility, TypedUiVisibilityController<LevelValidator>)

public:
    void OnRefresh() override;

    Ref<System::Collections::Generic::List<int32_t>> shownStates;
};

// Visible when the selected object has an issue entry; hidden with nothing selected, invert or not.
class SelectionIssueVisibility final : public TypedUiVisibilityController<LevelValidator>
{
    SCRIPT_CLASS(SelectionIssueVisibility, TypedUiVisibilityController<LevelValidator>)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<Session::SelectionManager> selection;
};

// The issue bit an item of the issue list shows.
class IssueBitValue final : public Ostrevan::ValueNode<int32_t>
{
    SCRIPT_CLASS(IssueBitValue, Ostrevan::ValueNode<int32_t>)

public:
    int32_t Compute() override { return bit; }
    void SetBit(int32_t value);

    int32_t bit = 0;
};

// The text of the issue bit of its source, empty without a value.
class IssueTextLabel final : public ValueTextDisplay<int32_t>
{
    SCRIPT_CLASS(IssueTextLabel, ValueTextDisplay<int32_t>)

public:
    SCRIPT_HIDDEN Ref<System::String> ValueToText(System::Nullable<int32_t> value) override;
};

// One item of itemPrefab under itemContainer per issue of the selected object, in the list's order.
class ValidationIssueList final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ValidationIssueList, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void Rebuild();

    Ref<QuarnEngine::GameObject> itemPrefab;
    Ref<QuarnEngine::Transform> itemContainer;
    Ref<LevelValidator> validator;
    Ref<Session::SelectionManager> selection;
};

// Clears the validator one frame after it is enabled; enabling again while that frame waits changes nothing.
class ValidationResetOnEnable final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ValidationResetOnEnable, Ostrevan::ExtendedBehaviour)

public:
    void OnEnable();
    void OnDisable();
    Ref<System::Collections::IEnumerator> ClearNextFrame();

    Ref<Ostrevan::RoutineHandle> clearRoutine;
};
} // namespace Brenvik
