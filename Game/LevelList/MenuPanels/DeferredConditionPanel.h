#pragma once
// A menu panel over the options' unapplied choices: tested one frame after a refresh, once however many
// refreshes came in that frame. Main thread.
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Ostrevan
{
class RoutineHandle;
}

namespace Brenvik
{
using ScriptRuntime::Ref;

class ConditionSet;

// Visible while any of its conditions holds, as found at the check a frame after a refresh.
class DeferredConditionPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(DeferredConditionPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<ConditionSet> conditions;
    Ref<Ostrevan::RoutineHandle> pendingCheck;
    // The checks run since the panel was made (what a test counts).
    SCRIPT_HIDDEN int32_t get_CheckCount() { return checkCount; }

private:
    Ref<System::Collections::IEnumerator> CheckNextFrame();
    int32_t checkCount = 0;
};
} // namespace Brenvik
