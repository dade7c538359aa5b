#pragma once
// UiStateOnPointerSignal: writes its entry (key and value) into the scene's UI state model each time the
// pointer input raises its parameterless notification, so menus bound to that key react to the pointer
// taking over. The entry starts as ("PointerInput", "signalled"); scene data may replace it. Main thread.
#include "Game/UiState/UiStateEntry.h"
#include "Game/UiState/UiStateModel.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class PointerInputController;

class UiStateOnPointerSignal final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(UiStateOnPointerSignal, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kDefaultKey = "PointerInput";
    SCRIPT_HIDDEN static constexpr const char* kDefaultValue = "signalled";

    void Ctor();
    // Step 1: the base routine with the model's and the pointer input's resolution; step 2 subscribes
    // Apply to the pointer input's notification.
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    // The entry's value under its key, notifying the model's listeners.
    void Apply();

    Ref<UiStateEntry> entry;
    Ref<UiStateModel> uiStates;
    Ref<PointerInputController> pointerInput;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
