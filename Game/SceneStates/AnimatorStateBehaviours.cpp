/*
 * Carries out game actions when the animator enters a state. Handlers that need the
 * SceneStateDirector fetch its singleton through TheDirector at the moment of entry, and
 * randomised values reach the animator through SetSharedFloat. RandomFloatWindows goes on working
 * during updates and carries its window and loop state in fields from one update to the next.
 * PartVisibilityOnState and BehaviourToggleOnState look up components on or below the animator's
 * object and pass over missing ones.
 */
#include "Game/SceneStates/AnimatorStateBehaviours.h"

#include "Game/SceneStates/AnimationEventSounds.h"
#include "Game/SceneStates/NamedPartVisibility.h"
#include "Game/SceneStates/PresentationService.h"
#include "Game/SceneStates/SceneStateDirector.h"
#include "Game/SceneStates/SceneStateNames.h"
#include "Game/SceneStates/ScreenFlash.h"
#include "Game/SceneStates/StateAnimatedObject.h"
#include "Game/StageParticipants/StageParticipant.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>

namespace Brenvik
{
namespace AnimatorStateBehavioursCpp
{
Ref<SceneStateDirector> TheDirector()
{
    return Ostrevan::Singleton<SceneStateDirector>::get_Instance();
}

void EnableRenderersUnder(const Ref<QuarnEngine::Component>& root)
{
    Ref<System::Array<QuarnEngine::Component>> renderers =
        root->GetComponentsInChildren(ScriptRuntime::TypeOf<QuarnEngine::Renderer>(), true);
    if (renderers)
        for (const Ref<QuarnEngine::Component>& component : *renderers)
            if (Ref<QuarnEngine::Renderer> renderer = ScriptRuntime::As<QuarnEngine::Renderer>(component.Get()))
                renderer->set_enabled(true);
}

// RandomFloatWindows and RandomFloatOnState both write this one parameter, so the latest write
// wins.
void SetSharedFloat(const Ref<Animator>& animator, float value)
{
    animator->SetFloat(SceneStateNames::Text(SceneStateNames::kSharedFloatParameter), value);
}
} // namespace AnimatorStateBehavioursCpp

void DirectorFlagOnState::OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t)
{
    AnimatorStateBehavioursCpp::TheDirector()->SetAnimatorFlags(value);
}

void PresentationAdvanceOnState::OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t)
{
    // Advance runs the ending presentation's callback before it returns, so that callback has
    // finished when the director stops its sounds.
    PresentationService::Advance();
    AnimatorStateBehavioursCpp::TheDirector()->StopSounds();
}

void TransitionOnState::OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t)
{
    ScreenFlash::FadeThrough(value);
}

void PartVisibilityOnState::Ctor()
{
    StateMachineBehaviour::Ctor();
    revealRenderers = true;
}

void PartVisibilityOnState::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    // Revealing comes before the named parts are handled: done afterwards, it would switch the
    // renderers of parts just hidden back on.
    if (revealRenderers)
    {
        if (mode != 0)
            AnimatorStateBehavioursCpp::EnableRenderersUnder(animator);
        else
        {
            const int32_t state = animator->GetInteger(SceneStateNames::Text(SceneStateNames::kStateParameter));
            Ref<System::Array<QuarnEngine::Component>> participants =
                animator->GetComponentsInChildren(ScriptRuntime::TypeOf<StageParticipant>(), true);
            if (participants)
                for (const Ref<QuarnEngine::Component>& component : *participants)
                {
                    Ref<StageParticipant> participant = ScriptRuntime::As<StageParticipant>(component.Get());
                    // Participants not visible in this state are left as they are, not hidden.
                    if (participant && participant->IsVisibleInState(state))
                        AnimatorStateBehavioursCpp::EnableRenderersUnder(participant);
                }
        }
    }
    animatorTransform = animator->get_transform();
    Ref<NamedPartVisibility> parts = animatorTransform->GetComponent<NamedPartVisibility>();
    if (!parts || !partNames)
        return;
    for (const Ref<System::String>& name : *partNames)
    {
        if (show)
            parts->Show(name);
        else
            parts->Hide(name);
    }
}

void RandomFloatWindows::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    AnimatorStateBehavioursCpp::SetSharedFloat(animator, 1.0f);
}

// One inWindow flag serves the whole list and does not note which window was entered. The tests
// below therefore need the windows in ascending order of start.
void RandomFloatWindows::OnStateUpdate(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t)
{
    if (!windows)
        return;
    const float time = stateInfo.get_normalizedTime();
    const int32_t count = windows->Length();
    for (int32_t i = 0; i < count; ++i)
    {
        const Ref<RandomFloatWindow>& window = (*windows)[i];
        // A normalized time of 2.25 splits into loop 2 and fraction 0.25; the windows are compared
        // with the fraction.
        fraction = time - std::floor(time);
        // This runs once per window, so from the second window on previousLoop equals loop, and a
        // change of loop shows at index 0 alone.
        previousLoop = loop;
        loop = static_cast<int32_t>(time - fraction);
        if (!window)
            continue;
        if (!inWindow)
        {
            if (window->start <= fraction && fraction <= window->end)
            {
                // The flag limits a visit to one draw: later updates inside the window keep the
                // value.
                inWindow = true;
                AnimatorStateBehavioursCpp::SetSharedFloat(animator,
                                                           QuarnEngine::Random::Range(window->min, window->max));
            }
            continue;
        }
        const bool last = i == count - 1;
        // With windows 0.1 to 0.3 and 0.5 to 0.7, fraction 0.4 is past the first and before the
        // second, so the float goes back to 1. At 0.6 the first window's test fails because 0.6 is
        // not below 0.5, and the value drawn in the second is kept.
        const bool beforeNext = !last && (*windows)[i + 1] && fraction < (*windows)[i + 1]->start;
        // A new loop also ends the window. If the fraction already lies in this window again, the
        // next update enters it with a new draw; a later window in the list can still be entered
        // in this update.
        if (loop != previousLoop || (fraction > window->end && (last || beforeNext)))
        {
            inWindow = false;
            AnimatorStateBehavioursCpp::SetSharedFloat(animator, 1.0f);
        }
    }
}

void DirectorTransitionOnState::OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t)
{
    AnimatorStateBehavioursCpp::TheDirector()->BeginTransition(first, second != 0, false);
}

void DirectorOffsetOnState::OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t)
{
    Ref<SceneStateDirector> director = AnimatorStateBehavioursCpp::TheDirector();
    director->OffsetCamera(cameraOffset);
    director->OffsetObjects(objectOffset);
}

void SoundUnlessFlagOnState::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    if (animator->GetBool(SceneStateNames::Text(SceneStateNames::kMutingParameter)))
        return;
    if (!System::String::IsNullOrEmpty(soundName.Get()))
        OstrevanAudio::AudioController::Play(soundName);
}

void SoundOnState::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    using OstrevanAudio::AudioController;
    if (System::String::IsNullOrEmpty(soundName.Get()))
        return;
    if (atAnimator)
    {
        Ref<QuarnEngine::Transform> transform = animator->get_transform();
        // A negative delay counts as none: -1 takes the same plain call as 0.
        if (delay <= 0.0f)
            AudioController::PlayAt(soundName, transform);
        else
            AudioController::PlayAt(soundName, transform, 1.0f, delay, 0.0f);
        return;
    }
    if (delay > 0.0f)
        AudioController::Play(soundName, 1.0f, delay, 0.0f);
    else
        AudioController::Play(soundName);
}

void BehaviourToggleOnState::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    if (!path)
        ScriptRuntime::ThrowArgumentNull("path");
    Ref<QuarnEngine::Transform> found = animator->get_transform()->Find(path);
    if (!found)
        return;
    Ref<StateAnimatedObject> animated = found->GetComponent<StateAnimatedObject>();
    // Without a StateAnimatedObject the method ends here, so AnimationEventSounds on the same
    // object is not toggled either.
    if (!animated)
        return;
    animated->set_enabled(enable);
    if (Ref<AnimationEventSounds> sounds = found->GetComponent<AnimationEventSounds>())
        sounds->set_enabled(enable);
}

// Equal limits of 1 make a behaviour with unchanged settings write 1, the value RandomFloatWindows
// writes outside its windows.
void RandomFloatOnState::Ctor()
{
    StateMachineBehaviour::Ctor();
    min = 1.0f;
    max = 1.0f;
}

void RandomFloatOnState::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    AnimatorStateBehavioursCpp::SetSharedFloat(animator, QuarnEngine::Random::Range(min, max));
}

void PresentationRequestOnState::OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t)
{
    AnimatorStateBehavioursCpp::TheDirector()->RequestPresentation(first, second, mode, delay);
}
} // namespace Brenvik
