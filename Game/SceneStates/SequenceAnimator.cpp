/*
 * Drives an animator through its parameters and answers animation events with effects and fades.
 * Begin and End bracket a sequence; in between, the list of spawned effects and the two once flags
 * fill up, and ClearSpawnedEffects resets them together. Initialisation creates that list and
 * looks for the fade toggle, so it has to come before the events that use them.
 */
#include "Game/SceneStates/SequenceAnimator.h"

#include "Game/SceneStates/SceneStateNames.h"
#include "ScriptAPI/Core/GameObject.h"

#include <string>

namespace Brenvik
{
using namespace SceneStateNames;


Ref<System::Object> SequenceAnimator::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> SequenceAnimator::InitializeSteps()
{
    co_yield ExtendedBehaviour::OnInitialize();
    spawnedEffects = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::GameObject>>();
    Ref<QuarnEngine::Transform> parent = get_transform()->get_parent();
    if (parent)
        fadeToggle = parent->GetComponentInChildren<RendererFadeToggle>();
}

Ref<QuarnEngine::Animator> SequenceAnimator::OwnAnimator()
{
    return GetComponent<QuarnEngine::Animator>();
}

void SequenceAnimator::Begin(int32_t number)
{
    Ref<QuarnEngine::Animator> animator = OwnAnimator();
    animator->SetInteger(Text(kSequenceParameter), number);
    animator->SetTrigger(Text(kBeginTrigger));
    animator->SetBool(Text(kRunningParameter), true);
}

void SequenceAnimator::End()
{
    Ref<QuarnEngine::Animator> animator = OwnAnimator();
    animator->SetTrigger(Text(kEndTrigger));
    animator->SetBool(Text(kRunningParameter), false);
    ClearSpawnedEffects();
}

void SequenceAnimator::Signal(int32_t signal)
{
    Ref<QuarnEngine::Animator> animator = OwnAnimator();
    animator->SetInteger(Text(kSignalParameter), signal);
    animator->SetTrigger(Text(kSignalTrigger));
}

bool SequenceAnimator::TakeOnceMarker(const std::string& eventName)
{
    // A name holding both markers uses up the first one only, since the second is looked for just
    // when the first is missing. A name with neither has no limit.
    bool* marker = nullptr;
    if (eventName.find(kOnceMarkerA) != std::string::npos)
        marker = &onceMarkerASpawned;
    else if (eventName.find(kOnceMarkerB) != std::string::npos)
        marker = &onceMarkerBSpawned;
    if (marker == nullptr)
        return true;
    if (*marker)
        return false;
    *marker = true;
    return true;
}

void SequenceAnimator::SpawnEffect(Ref<System::String> eventName)
{
    // A null name skips the marker test and goes on to the spawn helper.
    if (eventName && !TakeOnceMarker(eventName->ToUtf8()))
        return;
    EffectSpawn::SpawnEffects(get_transform(), effects, eventName, spawnedEffects);
}

void SequenceAnimator::FadeEvent(Ref<System::String> eventName)
{
    // Fade names must match whole, unlike the markers, which count anywhere in a name; other names
    // do nothing.
    if (!eventName || !fadeToggle)
        return;
    const std::string name = eventName->ToUtf8();
    if (name == kFadeInEventName)
        fadeToggle->SetActiveFaded(true);
    else if (name == kFadeOutEventName)
        fadeToggle->SetActiveFaded(false);
}

void SequenceAnimator::SetFadeObjectVisible(bool visible)
{
    fadeToggle->SetActiveImmediate(visible);
}

void SequenceAnimator::ClearSpawnedEffects()
{
    EffectSpawn::ClearSpawned(spawnedEffects);
    // Freeing the markers along with the effects lets each spawn once more in the next sequence.
    onceMarkerASpawned = false;
    onceMarkerBSpawned = false;
}
} // namespace Brenvik
