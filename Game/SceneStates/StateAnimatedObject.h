#pragma once
// StateAnimatedObject: puts the scene-state director's commands for one animated object onto its
// animator (state number, variant, active flag, signal, reset) and tells whether the animator has
// reached a scene state: not while layer 0 blends; state -1 is the base state by name, any other the
// current state's tag. Animation events spawn its effects, which live until the next variant or reset.
// Main thread.
#include "Game/SceneStates/EffectSpawn.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Animation/Animator.h"

#include <cstdint>

namespace Brenvik
{
class StateAnimatedObject final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(StateAnimatedObject, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;

    void SetVariant(int32_t variant);
    void TriggerVariant();
    void SetAnimatorEnabled(bool enabled);
    void SetActiveFlag(bool active);
    void TriggerReset();
    void SetStateNumber(int32_t state);
    bool IsInState(int32_t state);
    void SignalState(int32_t state);
    // The animation event handler.
    void SpawnEffect(Ref<System::String> eventName);
    void ClearSpawnedEffects();

    // The tag of scene state n's animator states.
    static Ref<System::String> StateTag(int32_t state);

    Ref<System::Array<EffectSpawn>> effects;
    Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> spawnedEffects;
    Ref<QuarnEngine::Animator> animator;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
