/*
 * Turns values kept on components into animator parameters and one material number. The state
 * behaviours hold no link to each other: each acts when its state is entered and writes through
 * the animator it is handed, with the table lookup going up the hierarchy from there. The driver
 * works on refresh instead, walking its bindings and their rules against the UI state model once
 * that has been resolved. A missing reference raises a null-reference exception, while a name
 * missing from the table only logs and yields 0.
 */
#include "Game/Screens/StateParameterBehaviours.h"

#include "Game/Vehicles/WreckEffects.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/RandomUtility.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Random.h"

namespace Brenvik
{
namespace
{
// Hands the reference back unchanged, so a check can wrap a lookup in the middle of an expression;
// the text tells which reference was missing.
template <class T> Ref<T> Required(Ref<T> found, const char* what)
{
    if (!found)
        ScriptRuntime::RaiseNew<System::NullReferenceException>(what);
    return found;
}
} // namespace

void NamedIntTable::Ctor()
{
    // Both lists exist before the base constructor runs, the order C# gives field initialisers;
    // Get and Set use them without a null check.
    keys = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    values = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    QuarnEngine::MonoBehaviour::Ctor();
}

int32_t NamedIntTable::Get(Ref<System::String> key)
{
    const int32_t index = keys->IndexOf(key);
    // The lists pair up by index and may differ in length, so the index is checked against the
    // values: with two keys and one value, the second key has index 1, fails 1 < 1 and counts as
    // missing.
    if (index >= 0 && index < values->Count())
        return (*values)[index];
    QuarnEngine::Debug::LogError(
        Ref<System::Object>(System::String::Concat(System::String::FromUtf8("No value named ").Get(), key.Get())),
        Ref<QuarnEngine::Object>(this));
    return 0;
}

void NamedIntTable::Set(Ref<System::String> key, int32_t value)
{
    const int32_t index = keys->IndexOf(key);
    if (index >= 0 && index < values->Count())
    {
        // A known key is overwritten in place, so setting 3 and then 5 under one name leaves a
        // single entry holding 5.
        values->Set(index, value);
        return;
    }
    keys->Add(key);
    values->Add(value);
}

void NamedIntParameterBehaviour::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    Ref<NamedIntTable> table = Required(animator->GetComponentInParent<NamedIntTable>(), "No named int table above the animator.");
    animator->SetIntegerString(parameterName, table->Get(key));
}

void RearmWreckStateBehaviour::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    Ref<VehicleWreckEffects> effects = animator->GetComponentInParent<VehicleWreckEffects>();
    if (!effects)
        ScriptRuntime::ThrowNullReference();
    // Calls the set-up directly; the component is not switched off and on for it.
    effects->OnEnable();
}

void IntParameterBehaviour::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    animator->SetIntegerString(parameterName, value);
}

void RandomIntParameterBehaviour::Ctor()
{
    weights = ScriptRuntime::New<System::Collections::Generic::List<float>>();
    weightedChoices = ScriptRuntime::New<Ostrevan::WeightedRandomList<int32_t>>();
    QuarnEngine::StateMachineBehaviour::Ctor();
}

void RandomIntParameterBehaviour::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    // Filled only while empty, so later edits to the weights have no effect once entries exist.
    // Weights of 1 and 3 add value 0 with weight 1 and value 1 with weight 3.
    if (weightedChoices->get_Count() == 0 && weights)
        for (int32_t i = 0; i < weights->Count(); ++i)
            weightedChoices->Add(i, (*weights)[i]);
    const int32_t chosen = useWeights ? weightedChoices->PickValue(Ostrevan::RandomUtility::get_Generator())
                                      : QuarnEngine::Random::RandomRangeInt(0, maxExclusive);
    // Kept for reading only; the draw ignores it, so the same number can come twice running.
    lastValue = chosen;
    animator->SetIntegerString(parameterName, chosen);
}

void RandomFloatParameterBehaviour::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    animator->SetFloatString(parameterName, QuarnEngine::Random::Range(minValue, maxValue));
}

void StateSoundBehaviour::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex)
{
    QuarnEngine::StateMachineBehaviour::OnStateEnter(animator, stateInfo, layerIndex);
    OstrevanAudio::AudioController::Play(System::String::FromUtf8(kSound));
}

void MaterialFloatSetter::OnEnable()
{
    Apply();
}

void MaterialFloatSetter::LateUpdate()
{
    Apply();
}

void MaterialFloatSetter::Apply()
{
    // The inner check runs first, so a missing renderer and a missing material give different
    // messages. The material is the shared one: other renderers using it show the number too.
    Ref<QuarnEngine::Material> material =
        Required(Required(targetRenderer, "The float setter has no renderer.")->get_sharedMaterial(),
                 "The float setter's renderer has no shared material.");
    material->SetFloat(propertyName, value);
}

void AnimatorUiStateBinding::Ctor()
{
    rules = ScriptRuntime::New<System::Collections::Generic::List<UiStateParameterRule>>();
    System::Object::Ctor();
}

void UiStateAnimatorDriver::Ctor()
{
    bindings = ScriptRuntime::New<System::Collections::Generic::List<AnimatorUiStateBinding>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> UiStateAnimatorDriver::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(), ResolveComponent<UiStateModel>(this, uiStates));
}

void UiStateAnimatorDriver::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // Without the model there is nothing to test the rules against, so the parameters stay as they
    // are.
    if (!uiStates)
        return;
    for (int32_t i = 0; i < bindings->Count(); ++i)
    {
        Ref<AnimatorUiStateBinding> binding = (*bindings)[i];
        Ref<Animator> animator = Required(binding->animator, "A UI state binding without its animator.");
        for (int32_t r = 0; r < binding->rules->Count(); ++r)
        {
            Ref<UiStateParameterRule> rule = (*binding->rules)[r];
            Ref<UiStateCondition> condition = Required(rule->condition, "A UI state rule without its condition.");
            // The loop does not stop at a match: if two rules with values 1 and 2 match for the
            // same parameter, it is set to 1 and then to 2.
            if (uiStates->HasValue(condition->key, condition->value))
                animator->SetIntegerString(rule->parameterName, rule->value);
        }
    }
}
} // namespace Brenvik
