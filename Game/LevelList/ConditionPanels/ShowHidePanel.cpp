/*
 * Hides itself at the end of initialisation, then follows Show and Hide calls.
 */
#include "Game/LevelList/ConditionPanels/ShowHidePanel.h"

namespace Brenvik
{
void ShowHidePanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> ShowHidePanel::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ShowHidePanel::InitializeSteps()
{
    // The base's initialisation is yielded first, so the hide comes after it.
    co_yield UiVisibilityController::OnInitialize();
    SetVisible(false);
}

void ShowHidePanel::Show()
{
    SetVisible(true);
}

void ShowHidePanel::Hide()
{
    SetVisible(false);
}
} // namespace Brenvik
