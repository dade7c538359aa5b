#pragma once
// SceneStateDirector: the one director of a scene's animated decoration (Singleton). It moves every
// state-animated object to a requested scene state in a fixed choreography (back to the base state -1,
// then on to the target, each time waiting until every animator shows the state), tells the stage
// participants what happens, plays weighted-random variants, stops the scene's sounds on every change,
// keeps animators played by state name, and offsets the camera and the animated objects as a group.
// Its initialisation collects the scene's objects once; later ones are not picked up. One transition at
// a time: a new one finishes the running one and the variant wait, and runs in its hard form. It follows
// its own StateReached with PlayVariantWhenReady. Waits have no time-out. Main thread.
#include "Game/SceneStates/AnimationEventSounds.h"
#include "Game/SceneStates/SceneStateRequest.h"
#include "Game/SceneStates/SequenceAnimator.h"
#include "Game/SceneStates/StateAnimatedObject.h"
#include "Game/StageParticipants/StageParticipant.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Camera.h"

#include <cstdint>

namespace Brenvik
{
using SceneStateHandler = System::Action<int32_t>;

class SceneStateDirector final : public Ostrevan::Singleton<SceneStateDirector>
{
    SCRIPT_CLASS(SceneStateDirector, Ostrevan::Singleton<SceneStateDirector>)

public:
    // The audio items the director stops, and the animator flag SetAnimatorFlags sets.
    SCRIPT_HIDDEN static constexpr const char* kPrimarySound = "scene_ambience";
    SCRIPT_HIDDEN static constexpr const char* kSecondarySound = "scene_music_bed";
    SCRIPT_HIDDEN static constexpr const char* kFlagParameter = "DirectorFlag";

    void Ctor();
    Ref<System::Object> OnInitialize() override;

    void ApplyRequest(Ref<SceneStateRequest> request);
    void BeginTransition(int32_t state, bool restart, bool interrupted);
    // Back to the base state, then Begin (state) on the sequence animator. Needs the recorded camera.
    void ResetAll(int32_t state);
    void PlayVariant(int32_t variant);
    void ToggleVariant();
    void PlayVariantWhenReady(int32_t variant);
    void SignalState(int32_t signal);
    void SetCamera(Ref<QuarnEngine::Camera> camera, QuarnEngine::Vector3 position);
    void OffsetCamera(QuarnEngine::Vector3 offset);
    void OffsetObjects(QuarnEngine::Vector3 offset);
    // Both sounds and every routine host's sounds.
    void StopSounds();
    // A second animator under a name is refused with a warning.
    void RegisterStateAnimator(Ref<QuarnEngine::Animator> animator, Ref<System::String> stateName);
    // An unregistered name is warned about and plays nothing.
    void PlayRegisteredState(Ref<System::String> stateName);
    void RegisterFlagAnimator(Ref<QuarnEngine::Animator> animator);
    void SetAnimatorFlags(bool value);
    // Hands the values, the mode and StopSounds as the completion to the presentation service, after
    // delay seconds when it is not 0 (the routine's handle is returned then).
    Ref<System::Object> RequestPresentation(int32_t first, int32_t second, int32_t mode, float delay);
    // Every participant of the variant done (those not visible in it are not consulted).
    bool AreParticipantsReady(int32_t variant);

    int32_t get_CurrentState() { return currentState; }
    void set_CurrentState(int32_t value) { currentState = value; }

    Ref<System::String> primarySoundName;
    Ref<System::String> secondarySoundName;
    bool logRequests = false;
    SCRIPT_EVENT(StateReached, SceneStateHandler)
    Ref<System::Collections::Generic::List<StageParticipant>> participants;
    Ref<System::Collections::Generic::List<StateAnimatedObject>> animatedObjects;
    Ref<System::Collections::Generic::List<QuarnEngine::Animator>> flagAnimators;
    Ref<System::Collections::Generic::List<QuarnEngine::Vector3>> objectStartPositions;
    Ref<System::Collections::Generic::List<AnimationEventSounds>> routineHosts;
    Ref<SequenceAnimator> sequenceAnimator;
    Ref<Ostrevan::RoutineHandle> variantRoutine;
    Ref<Ostrevan::RoutineHandle> transitionRoutine;
    Ref<QuarnEngine::Camera> sceneCamera;
    QuarnEngine::Vector3 cameraStartPosition{};
    bool resetPending = false;
    int32_t lastRequestedState = 0;
    Ref<System::Collections::Generic::Dictionary<System::String, QuarnEngine::Animator>> stateAnimators;
    int32_t currentState = 0;
    int32_t toggleVariant = 0;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    Ref<System::Collections::IEnumerable> Transition(int32_t state, bool restart, bool interrupted);
    Ref<System::Collections::IEnumerable> VariantWait(int32_t variant);
    Ref<System::Collections::IEnumerable> DelayedPresentation(int32_t first, int32_t second, int32_t mode, float delay);
    SCRIPT_HIDDEN void StopPrimarySound();
    SCRIPT_HIDDEN bool AllParticipantsActive();
    SCRIPT_HIDDEN bool AllAnimatedInState(int32_t state);
};
} // namespace Brenvik
