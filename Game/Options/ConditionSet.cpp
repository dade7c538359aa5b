/*
 * Builds option controls from the page's prefab list and reports whether one of them is modified.
 * InitializeSteps waits for the base and the page, then BuildControls clones the prefabs and
 * subscribes to the controls. A change of a control, like a refresh of the set, becomes a
 * notification of the set, whose listeners can then ask AnyHolds. The controls list serves both
 * that query and the unsubscribing in OnUninitialize.
 */
#include "Game/Options/ConditionSet.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using System::Collections::Generic::List;

void ConditionSet::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    controls = ScriptRuntime::New<List<OptionDropdown>>();
}

Ref<System::Object> ConditionSet::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ConditionSet::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<AudioVolumeApplier>(this, optionsPage));
    BuildControls();
}

// Adds to controls without clearing it, so a second call would make and track a second set of
// clones.
void ConditionSet::BuildControls()
{
    using Pool = Ostrevan::PoolExtensions;
    Ref<List<QuarnEngine::GameObject>> prefabs = optionsPage->optionControls;
    // The batch has to be closed on both ways out: the catch disposes it before rethrowing, and
    // the normal path disposes it before NotifyChanged, so listeners hear of the controls after
    // the batch has ended.
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    try
    {
        for (int32_t i = 0; prefabs && i < prefabs->Count(); ++i)
        {
            Ref<QuarnEngine::GameObject> clone =
                Pool::Instantiate((*prefabs)[i], container, Pool::OptionalVector(), Pool::OptionalRotation(),
                                  Pool::OptionalVector(), Ref<System::String>(), Pool::kActivateLikePrefab);
            Ref<OptionDropdown> control = clone->GetComponent<OptionDropdown>();
            // Such a clone stays under the container but takes no part in AnyHolds.
            if (!control)
                continue;
            controls->Add(control);
            control->AddChangeListener(Ostrevan::ChangeCallback::Bind<&ConditionSet::OnControlChanged>(this));
        }
    }
    catch (...)
    {
        batch.Dispose();
        throw;
    }
    batch.Dispose();
    NotifyChanged();
}

bool ConditionSet::AnyHolds()
{
    // Stops at the first modified control; an empty list gives false.
    for (int32_t i = 0; i < controls->Count(); ++i)
        if ((*controls)[i]->IsModified())
            return true;
    return false;
}

void ConditionSet::OnUninitialize()
{
    Ostrevan::ExtendedBehaviour::OnUninitialize();
    for (int32_t i = 0; i < controls->Count(); ++i)
        if ((*controls)[i])
            (*controls)[i]->RemoveChangeListener(Ostrevan::ChangeCallback::Bind<&ConditionSet::OnControlChanged>(this));
}

void ConditionSet::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    NotifyChanged();
}
} // namespace Brenvik
