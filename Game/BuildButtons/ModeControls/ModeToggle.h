#pragma once
// A building mode control that sets its mode when the player switches the toggle on, and switches itself on (never
// off) when a refresh finds its mode current, without setting the mode again. References not found are logged by the
// resolution and then fail with a null reference. Main thread.
#include "Game/BuildButtons/ModeControls/ModeValue.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"
#include "ScriptAPI/UI/Toggle.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class JointMover;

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
} // namespace Brenvik
