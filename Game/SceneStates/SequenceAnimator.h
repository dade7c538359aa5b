#pragma once
// SequenceAnimator: the scene's one sequence animator, begun with a number (a rating or a level
// number), ended and signalled through the animator on its own object (looked up at every call). Its
// animation events spawn effects (those whose event contains a once-marker at most once between two
// ends; an end clears the spawned ones) and fade the object of the renderer fade toggle found under its
// parent. Main thread.
#include "Game/SceneStates/EffectSpawn.h"
#include "Game/SceneStates/RendererFadeToggle.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Animation/Animator.h"

#include <cstdint>
#include <string>

namespace Brenvik
{
class SequenceAnimator final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SequenceAnimator, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;

    void Begin(int32_t number);
    void End();
    void Signal(int32_t signal);
    // The animation event handlers.
    void SpawnEffect(Ref<System::String> eventName);
    void FadeEvent(Ref<System::String> eventName);
    void SetFadeObjectVisible(bool visible);
    void ClearSpawnedEffects();

    bool onceMarkerBSpawned = false;
    bool onceMarkerASpawned = false;
    Ref<RendererFadeToggle> fadeToggle;
    Ref<System::Array<EffectSpawn>> effects;
    Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> spawnedEffects;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    Ref<QuarnEngine::Animator> OwnAnimator();
    // False when the event's once-marker has spawned already; marks it otherwise.
    SCRIPT_HIDDEN bool TakeOnceMarker(const std::string& eventName);
};
} // namespace Brenvik
