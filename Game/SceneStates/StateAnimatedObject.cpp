/*
 * Turns commands for one object into parameter writes on its Animator, which InitializeSteps looks
 * up, so the other methods need that step to have run. IsInState reads the outcome back from layer
 * 0, using StateTag to form the tag it compares. The effects spawned by animation events are
 * tracked in one shared list, which both the variant and the reset trigger clear.
 */
#include "Game/SceneStates/StateAnimatedObject.h"

#include "Game/SceneStates/SceneStateNames.h"

#include <cstdio>
#include <string>

namespace Brenvik
{
using namespace SceneStateNames;

Ref<System::Object> StateAnimatedObject::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> StateAnimatedObject::InitializeSteps()
{
    co_yield ExtendedBehaviour::OnInitialize();
    animator = GetComponent<QuarnEngine::Animator>();
    SetActiveFlag(false);
    spawnedEffects = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::GameObject>>();
}

Ref<System::String> StateAnimatedObject::StateTag(int32_t state)
{
    // snprintf writes at most 15 characters and the terminator here, so longer text would be cut
    // short instead of overrunning the buffer.
    char number[16];
    std::snprintf(number, sizeof(number), kStateTagFormat, state);
    return System::String::FromUtf8(std::string(kStateParameter) + number);
}

void StateAnimatedObject::SetVariant(int32_t variant)
{
    animator->SetInteger(Text(kVariantParameter), variant);
}

void StateAnimatedObject::TriggerVariant()
{
    animator->SetTrigger(Text(kVariantTrigger));
    ClearSpawnedEffects();
}

void StateAnimatedObject::SetAnimatorEnabled(bool enabled)
{
    animator->set_enabled(enabled);
}

void StateAnimatedObject::SetActiveFlag(bool active)
{
    animator->SetBool(Text(kActiveParameter), active);
}

void StateAnimatedObject::TriggerReset()
{
    animator->SetTrigger(Text(kResetTrigger));
    ClearSpawnedEffects();
}

void StateAnimatedObject::SetStateNumber(int32_t state)
{
    animator->SetInteger(Text(kStateParameter), state);
}

bool StateAnimatedObject::IsInState(int32_t state)
{
    // During a blend the answer is false for every state, including the one being left.
    if (animator->IsInTransition(0))
        return false;
    QuarnEngine::AnimatorStateInfo current = animator->GetCurrentAnimatorStateInfo(0);
    if (state == kBaseSceneState)
        return current.IsName(Text(kBaseStateName));
    return current.IsTag(StateTag(state));
}

void StateAnimatedObject::SignalState(int32_t state)
{
    // The number goes in before the trigger, so a transition fired by the trigger can already test
    // it.
    animator->SetInteger(Text(kSignalParameter), state);
    animator->SetTrigger(Text(kSignalTrigger));
}

void StateAnimatedObject::SpawnEffect(Ref<System::String> eventName)
{
    EffectSpawn::SpawnEffects(get_transform(), effects, eventName, spawnedEffects);
}

void StateAnimatedObject::ClearSpawnedEffects()
{
    EffectSpawn::ClearSpawned(spawnedEffects);
}
} // namespace Brenvik
