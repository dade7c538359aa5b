/*
 * Moves a scene's animated objects and stage participants between states with one transition
 * coroutine and one variant wait, each held in a handle that the coroutine clears at its end.
 * ApplyRequest leads to BeginTransition, whose coroutine raises StateReached when the target is
 * shown; that event comes back into PlayVariantWhenReady, which shows the participants or starts
 * the wait. ResetAll works outside this path: it sets resetPending, which sends signals to the
 * sequence animator until the next request clears it. InitializeSteps has to run first, as it
 * fills the object lists, subscribes to the event and records the camera.
 */
#include "Game/SceneStates/SceneStateDirector.h"

#include "Game/SceneStates/PresentationService.h"
#include "Game/SceneStates/SceneStateNames.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/YieldInstruction.h"

#include <limits>
#include <string>

namespace Brenvik
{
using QuarnEngine::Vector3;
using System::Collections::Generic::List;

namespace SceneStateDirectorCpp
{
template <class T> Ref<List<T>> FindAll()
{
    Ref<List<T>> found = ScriptRuntime::New<List<T>>();
    Ref<System::Array<QuarnEngine::Object>> objects =
        QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<T>());
    // A search without a result still gives an empty list, so callers can loop over it without a
    // null check.
    if (objects)
        for (const Ref<QuarnEngine::Object>& object : *objects)
            if (Ref<T> typed = ScriptRuntime::As<T>(object.Get()))
                found->Add(typed);
    return found;
}
} // namespace SceneStateDirectorCpp

void SceneStateDirector::Ctor()
{
    Singleton::Ctor();
    primarySoundName = System::String::FromUtf8(kPrimarySound);
    secondarySoundName = System::String::FromUtf8(kSecondarySound);
    // The collections start empty rather than null, so loops over them simply do nothing until
    // InitializeSteps has searched the scene.
    stateAnimators =
        ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, QuarnEngine::Animator>>();
    flagAnimators = ScriptRuntime::New<List<QuarnEngine::Animator>>();
    participants = ScriptRuntime::New<List<StageParticipant>>();
    animatedObjects = ScriptRuntime::New<List<StateAnimatedObject>>();
    objectStartPositions = ScriptRuntime::New<List<Vector3>>();
    routineHosts = ScriptRuntime::New<List<AnimationEventSounds>>();
}

Ref<System::Object> SceneStateDirector::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> SceneStateDirector::InitializeSteps()
{
    co_yield Singleton::OnInitialize();
    // Searching only after the end of the frame lets objects created earlier in that frame be
    // found too.
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForEndOfFrame>());
    participants = SceneStateDirectorCpp::FindAll<StageParticipant>();
    animatedObjects = SceneStateDirectorCpp::FindAll<StateAnimatedObject>();
    routineHosts = SceneStateDirectorCpp::FindAll<AnimationEventSounds>();
    sequenceAnimator = QuarnEngine::Object::FindObjectOfType<SequenceAnimator>();
    for (const Ref<StageParticipant>& participant : *participants)
        participant->SetRenderersVisible(false);
    // With the base state -1 as the starting value, a first request for state 0 or above starts a
    // transition, while one for -1 does so only with forceRestart.
    currentState = SceneStateNames::kBaseSceneState;
    // Positions share their index with animatedObjects, and OffsetObjects relies on that, so both
    // lists must be filled in the same order.
    objectStartPositions = ScriptRuntime::New<List<Vector3>>();
    for (const Ref<StateAnimatedObject>& animated : *animatedObjects)
        objectStartPositions->Add(animated->get_transform()->get_position());
    add_StateReached(SceneStateHandler::Bind<&SceneStateDirector::PlayVariantWhenReady>(this));
    while (!QuarnEngine::Camera::get_main())
        co_yield nullptr;
    Ref<QuarnEngine::Camera> camera = QuarnEngine::Camera::get_main();
    SetCamera(camera, camera->get_transform()->get_position());
}

void SceneStateDirector::StopPrimarySound()
{
    OstrevanAudio::AudioController::StopEntry(primarySoundName);
}

void SceneStateDirector::StopSounds()
{
    OstrevanAudio::AudioController::StopEntry(primarySoundName);
    OstrevanAudio::AudioController::StopEntry(secondarySoundName);
    for (const Ref<AnimationEventSounds>& host : *routineHosts)
        host->StopSounds();
}

void SceneStateDirector::ApplyRequest(Ref<SceneStateRequest> request)
{
    if (logRequests)
        QuarnEngine::Debug::Log(Ref<System::Object>(request->requestName));
    // ResetAll sent the objects to the base state but left currentState alone. Example: after a
    // reset in state 3, a plain request for 3 starts no transition, so writing lastRequestedState
    // (3) back here is what returns the objects to it.
    if (resetPending)
    {
        StopSounds();
        if (sequenceAnimator)
            sequenceAnimator->End();
        for (const Ref<StateAnimatedObject>& animated : *animatedObjects)
            animated->SetStateNumber(lastRequestedState);
        resetPending = false;
    }
    // The handles are read before BeginTransition drops them; either one set makes the new
    // transition an interrupting one. During a transition currentState is -1, so repeating a
    // request for state 3 differs from it and starts over in the hard form.
    if (currentState != request->state || request->forceRestart)
        BeginTransition(request->state, request->forceRestart, transitionRoutine || variantRoutine);
    // A variant is chosen and sent for each request, also when the state stays the same and no
    // transition starts.
    PlayVariant(request->ChooseVariant());
}

void SceneStateDirector::BeginTransition(int32_t state, bool restart, bool interrupted)
{
    // Both routines are finished while their handles are still held; once the handles are dropped,
    // nothing here could stop them.
    if (variantRoutine)
        variantRoutine->Finish();
    if (transitionRoutine)
        transitionRoutine->Finish();
    variantRoutine = Ref<Ostrevan::RoutineHandle>();
    transitionRoutine = Ref<Ostrevan::RoutineHandle>();
    StartRoutine(Transition(state, restart, interrupted), ScriptRuntime::Out(transitionRoutine));
}

bool SceneStateDirector::AllParticipantsActive()
{
    for (const Ref<StageParticipant>& participant : *participants)
        if (!participant->get_gameObject()->get_activeInHierarchy())
            return false;
    return true;
}

// True for an empty list, so a scene without animated objects does not hold up a transition.
bool SceneStateDirector::AllAnimatedInState(int32_t state)
{
    for (const Ref<StateAnimatedObject>& animated : *animatedObjects)
        if (!animated->IsInState(state))
            return false;
    return true;
}

// The flags select the form. With neither, objects get their active flag before the target number
// and no wait for the base state. With interrupted, participants are hidden and put back, the base
// state is awaited and the flag is raised at the end. With restart, the hard path is the same, but
// it ends with the animators off and the participants preparing the state.
Ref<System::Collections::IEnumerable> SceneStateDirector::Transition(int32_t state, bool restart, bool interrupted)
{
    const bool hard = restart || interrupted;
    constexpr int32_t kBase = SceneStateNames::kBaseSceneState;
    // While the transition runs, get_CurrentState gives -1 and not the state being left.
    currentState = kBase;
    while (!AllParticipantsActive())
        co_yield nullptr;
    StopPrimarySound();
    for (const Ref<StateAnimatedObject>& animated : *animatedObjects)
    {
        // An earlier restart may have left the animators disabled, and a disabled animator would
        // not advance to the state awaited below.
        animated->SetAnimatorEnabled(true);
        animated->TriggerReset();
        if (hard)
        {
            animated->SetActiveFlag(false);
            animated->SetStateNumber(kBase);
        }
    }
    for (const Ref<StageParticipant>& participant : *participants)
    {
        if (hard)
        {
            // Hidden first, so the jump back to the initial placement is not seen.
            participant->SetRenderersVisible(false);
            participant->RestoreInitialPlacement();
        }
        participant->Stop();
        if (hard)
            participant->PlaceAtTargets(kBase);
    }
    // Only the hard form wrote the base number, so only it can wait for the base state here.
    if (hard)
    {
        while (!AllAnimatedInState(kBase))
            co_yield nullptr;
    }
    else
    {
        for (const Ref<StateAnimatedObject>& animated : *animatedObjects)
            animated->SetActiveFlag(true);
    }
    for (const Ref<StageParticipant>& participant : *participants)
        participant->PlaceAtTargets(state);
    for (const Ref<StateAnimatedObject>& animated : *animatedObjects)
        animated->SetStateNumber(state);
    // Recorded before the wait, so if this transition is cut short, ApplyRequest still knows which
    // number the animators were last given.
    lastRequestedState = state;
    while (!AllAnimatedInState(state))
        co_yield nullptr;
    if (restart)
    {
        // The animators stay off until VariantWait or another transition enables them again.
        for (const Ref<StateAnimatedObject>& animated : *animatedObjects)
            animated->SetAnimatorEnabled(false);
        for (const Ref<StageParticipant>& participant : *participants)
            participant->PrepareState(state);
    }
    else
    {
        // Marking the participants done lets the StateReached listener find them ready and set
        // their visibility at once instead of starting a wait.
        for (const Ref<StageParticipant>& participant : *participants)
            participant->set_IsDone(true);
        // The soft form raised this flag before it sent the target number; the hard form cleared
        // it and has to raise it now.
        if (interrupted)
            for (const Ref<StateAnimatedObject>& animated : *animatedObjects)
                animated->SetActiveFlag(true);
    }
    // Set before the event, so listeners that read the current state see the new one.
    currentState = state;
    if (Ref<SceneStateHandler> handlers = StateReached)
        handlers->Invoke(state);
    // Cleared after the listeners have run, so a request made from one of them still counts as an
    // interruption.
    transitionRoutine = Ref<Ostrevan::RoutineHandle>();
}

bool SceneStateDirector::AreParticipantsReady(int32_t variant)
{
    for (const Ref<StageParticipant>& participant : *participants)
        if (participant->IsVisibleInState(variant) && !participant->get_IsDone())
            return false;
    return true;
}

void SceneStateDirector::PlayVariant(int32_t variant)
{
    StopPrimarySound();
    for (const Ref<StateAnimatedObject>& animated : *animatedObjects)
    {
        // The number is stored in each animator even when participants are not ready, but the
        // trigger that plays it is held back until they are.
        animated->SetVariant(variant);
        if (AreParticipantsReady(variant))
            animated->TriggerVariant();
    }
}

void SceneStateDirector::ToggleVariant()
{
    // Alternates between 1 and 2: from the initial 0 it gives 0 % 2 + 1 = 1, then 2, then 1 again.
    toggleVariant = toggleVariant % 2 + 1;
    PlayVariant(toggleVariant);
}

// As the StateReached listener this receives the state number and uses it as the variant.
void SceneStateDirector::PlayVariantWhenReady(int32_t variant)
{
    if (AreParticipantsReady(variant))
    {
        for (const Ref<StageParticipant>& participant : *participants)
            participant->SetRenderersVisible(participant->IsVisibleInState(variant));
        return;
    }
    variantRoutine = Ref<Ostrevan::RoutineHandle>();
    StartRoutine(VariantWait(variant), ScriptRuntime::Out(variantRoutine));
}

Ref<System::Collections::IEnumerable> SceneStateDirector::VariantWait(int32_t variant)
{
    for (const Ref<StageParticipant>& participant : *participants)
        participant->AnimateToState(variant);
    // The animators are enabled only after the participants visible in this variant have finished
    // moving, so the decoration does not start ahead of them.
    while (!AreParticipantsReady(variant))
        co_yield nullptr;
    for (const Ref<StateAnimatedObject>& animated : *animatedObjects)
    {
        animated->SetAnimatorEnabled(true);
        animated->SetActiveFlag(true);
    }
    variantRoutine = Ref<Ostrevan::RoutineHandle>();
}

void SceneStateDirector::ResetAll(int32_t state)
{
    // Further resets before the next request do not stop the sounds again; they only repeat the
    // steps below.
    if (!resetPending)
        StopSounds();
    resetPending = true;
    // A zero offset puts the camera back on its recorded start position.
    OffsetCamera(Vector3{});
    for (const Ref<StateAnimatedObject>& animated : *animatedObjects)
    {
        // The base number is written directly, without Transition, so no state is awaited and
        // StateReached is not raised.
        animated->SetStateNumber(SceneStateNames::kBaseSceneState);
        animated->TriggerReset();
    }
    if (sequenceAnimator)
        sequenceAnimator->Begin(state);
}

void SceneStateDirector::SignalState(int32_t signal)
{
    StopPrimarySound();
    // During a reset the signal goes to the sequence animator alone, and is dropped if the scene
    // has none; the animated objects do not receive it.
    if (resetPending)
    {
        if (sequenceAnimator)
            sequenceAnimator->Signal(signal);
        return;
    }
    for (const Ref<StateAnimatedObject>& animated : *animatedObjects)
        animated->SignalState(signal);
}

void SceneStateDirector::SetCamera(Ref<QuarnEngine::Camera> camera, Vector3 position)
{
    sceneCamera = camera;
    cameraStartPosition = position;
}

void SceneStateDirector::OffsetCamera(Vector3 offset)
{
    // The offset counts from the recorded position, so calls do not add up: with a start x of 2,
    // an offset of 1 gives 3 however often it is sent. A camera must have been recorded before.
    sceneCamera->get_transform()->set_position(cameraStartPosition + offset);
}

void SceneStateDirector::OffsetObjects(Vector3 offset)
{
    // Both lists are public and may differ in length, so the loop stops at the shorter one.
    for (int32_t i = 0; i < animatedObjects->Count() && i < objectStartPositions->Count(); ++i)
        (*animatedObjects)[i]->get_transform()->set_position((*objectStartPositions)[i] + offset);
}

void SceneStateDirector::RegisterStateAnimator(Ref<QuarnEngine::Animator> animator, Ref<System::String> stateName)
{
    if (!stateAnimators->ContainsKey(stateName))
    {
        stateAnimators->Add(stateName, animator);
        return;
    }
    QuarnEngine::Debug::LogWarning(
        Ref<System::Object>(System::String::FromUtf8("Scene states: the state animator name \"" + stateName->ToUtf8() +
                                                     "\" is registered already; the first animator stays")));
}

void SceneStateDirector::PlayRegisteredState(Ref<System::String> stateName)
{
    Ref<QuarnEngine::Animator> animator;
    if (!stateAnimators->TryGetValue(stateName, ScriptRuntime::Out(animator)))
    {
        QuarnEngine::Debug::LogWarning(
            Ref<System::Object>(System::String::FromUtf8("Scene states: no animator is registered for the state \"" +
                                                         (stateName ? stateName->ToUtf8() : std::string()) + "\"")));
        return;
    }
    // The name is both the lookup key and the state to play, so one animator can be registered
    // under several of its state names.
    animator->Play(stateName, -1, -std::numeric_limits<float>::infinity());
}

void SceneStateDirector::RegisterFlagAnimator(Ref<QuarnEngine::Animator> animator)
{
    // An animator added twice just gets the same flag value twice.
    flagAnimators->Add(animator);
}

void SceneStateDirector::SetAnimatorFlags(bool value)
{
    for (const Ref<QuarnEngine::Animator>& animator : *flagAnimators)
        animator->SetBool(SceneStateNames::Text(kFlagParameter), value);
}

Ref<System::Object> SceneStateDirector::RequestPresentation(int32_t first, int32_t second, int32_t mode, float delay)
{
    // Only an exact 0 presents at once and returns the service's result; other values, negative
    // ones included, go through the coroutine and return its handle.
    if (delay != 0.0f)
        return Ref<System::Object>(StartRoutine(DelayedPresentation(first, second, mode, delay)));
    return Ref<System::Object>(PresentationService::Present(
        first, second, mode, System::Action<>::Bind<&SceneStateDirector::StopSounds>(this)));
}

Ref<System::Collections::IEnumerable> SceneStateDirector::DelayedPresentation(int32_t first, int32_t second,
                                                                              int32_t mode, float delay)
{
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(delay));
    // The service's result is not awaited, so a caller waiting on the handle waits for the delay
    // and not for the presentation.
    PresentationService::Present(first, second, mode, System::Action<>::Bind<&SceneStateDirector::StopSounds>(this));
}
} // namespace Brenvik
