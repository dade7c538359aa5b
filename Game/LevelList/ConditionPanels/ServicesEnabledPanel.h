#pragma once
// A menu panel shown while the game service is not switched off.
// Each computes its condition in OnRefresh and passes it to the visibility base; the components it
// resolves refresh it at every change they report. Main thread.
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/Tracking/GamersNetwork.h"
#include "StandIns/ScriptRuntime/Object.h"

namespace Brenvik
{
// Visible while the game service is not switched off.
class ServicesEnabledPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(ServicesEnabledPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<OstrevanTracking::GamersNetwork> platformServices;
};
} // namespace Brenvik
