#pragma once
// A menu panel hidden once initialised and then shown or hidden by the scene's data.
// Each computes its condition in OnRefresh and passes it to the visibility base; the components it
// resolves refresh it at every change they report. Main thread.
#include "Game/UiState/UiVisibilityController.h"
#include "StandIns/ScriptRuntime/Object.h"

namespace Brenvik
{
// Hidden once initialised; afterwards only Show and Hide (called from scene data) change it.
class ShowHidePanel final : public UiVisibilityController
{
    SCRIPT_CLASS(ShowHidePanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void Show();
    void Hide();

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
