/*
 * Tests each binding's rules against the UI state model on refresh and writes the integers of
 * those that match. Initialisation has to resolve the model first; until then a refresh sets
 * nothing.
 */
#include "Game/Screens/StateParameters/UiStateAnimatorDriver.h"

#include "Game/Screens/StateParameters/RequiredReference.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using RequiredReference::Required;

void UiStateAnimatorDriver::Ctor()
{
    bindings = ScriptRuntime::New<System::Collections::Generic::List<AnimatorUiStateBinding>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> UiStateAnimatorDriver::OnInitialize()
{
    // Joins the base class's initialisation and the model lookup into one result for the caller.
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(), ResolveComponent<UiStateModel>(this, uiStates));
}

void UiStateAnimatorDriver::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    if (!uiStates)
        return;
    for (int32_t i = 0; i < bindings->Count(); ++i)
    {
        Ref<AnimatorUiStateBinding> binding = (*bindings)[i];
        // Checked even for a binding without rules; a missing animator ends the refresh here, with
        // earlier bindings already applied.
        Ref<Animator> animator = Required(binding->animator, "A UI state binding without its animator.");
        for (int32_t r = 0; r < binding->rules->Count(); ++r)
        {
            Ref<UiStateParameterRule> rule = (*binding->rules)[r];
            Ref<UiStateCondition> condition = Required(rule->condition, "A UI state rule without its condition.");
            if (uiStates->HasValue(condition->key, condition->value))
                animator->SetIntegerString(rule->parameterName, rule->value);
        }
    }
}
} // namespace Brenvik
