/*
 * Splits a refresh in two: OnRefresh starts a coroutine, which tests the conditions a frame later.
 * pendingCheck links them and holds the number of waiting checks to one.
 */
#include "Game/LevelList/MenuPanels/DeferredConditionPanel.h"

#include "Game/Options/ConditionSet.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using Ostrevan::RoutineSet;

void DeferredConditionPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> DeferredConditionPanel::OnInitialize()
{
    return RoutineSet::Of(UiVisibilityController::OnInitialize(),
                          Ref<System::Object>(ResolveComponent<ConditionSet>(this, conditions)));
}

void DeferredConditionPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // Three refreshes in one frame start one check, which sees the conditions as they are when it
    // runs.
    if (pendingCheck)
        return;
    pendingCheck = StartRoutine(CheckNextFrame());
}

Ref<System::Collections::IEnumerator> DeferredConditionPanel::CheckNextFrame()
{
    co_yield Ref<System::Object>();
    ++checkCount;
    // Reset so that the next refresh can start a check again.
    pendingCheck = nullptr;
    SetVisible(conditions->AnyHolds());
}
} // namespace Brenvik
