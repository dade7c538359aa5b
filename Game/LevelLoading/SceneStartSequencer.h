#pragma once
// SceneStartSequencer: the start sequence of a scene, one per scene. After a scene load it waits
// startDelay seconds of real time, then activates the behaviours registered before it started, in
// registration order, and awaits their ends in that order (a later one is activated at once and awaited
// after the others; a destroyed one counts as finished). State changes are notified once each; the first
// Done fires Completed once. A new scene-loaded event restarts the routine; one that came before the
// sequencer was activated is kept for it. Main thread; Completed may be subscribed from any thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/SceneManager.h"

#include <cstdint>

namespace Ostrevan
{
class RoutineHandle;
class TaskBehaviour;
} // namespace Ostrevan

namespace Brenvik
{
using ScriptRuntime::Ref;

enum class SequencerState : int32_t
{
    NotStarted = 0,
    Waiting = 1,
    Done = 2,
    Starting = 3,
};

class SceneStartSequencer final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SceneStartSequencer, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr float kDefaultStartDelay = 0.5f;
    // The argument the sequencer activates its behaviours with.
    SCRIPT_HIDDEN static constexpr int32_t kActivationMode = 1;

    void Ctor();
    bool IsSingletonObject() override { return true; }
    void Awake() override;
    void OnActivate() override;
    void OnDestroy();

    SequencerState get_State() { return state; }
    // An equal value changes nothing; Done fires and clears Completed; every change notifies once.
    void set_State(SequencerState value);
    // Held back while NotStarted; otherwise queued and activated at once (a null item raises
    // NullReferenceException after it was queued).
    void Register(Ref<Ostrevan::TaskBehaviour> item);
    // The engine's scene-loaded event (both arguments ignored).
    void OnSceneLoaded(QuarnEngine::SceneManagement::Scene scene, QuarnEngine::SceneManagement::LoadSceneMode mode);

    SCRIPT_EVENT(Completed, System::Action<>)
    float startDelay = kDefaultStartDelay;
    Ref<System::Collections::Generic::List<Ostrevan::TaskBehaviour>> pending;
    Ref<System::Collections::Generic::List<Ostrevan::TaskBehaviour>> queue;

private:
    void StartProcessing();
    Ref<System::Collections::IEnumerator> Process();
    static void Activate(Ref<Ostrevan::TaskBehaviour> item);

    SequencerState state = SequencerState::NotStarted;
    Ref<QuarnEngine::SceneManagement::SceneManager::SceneLoadedAction> sceneLoadedHandler;
    Ref<Ostrevan::RoutineHandle> processing;
    // A scene-loaded event came before the sequencer was active (its initialisation ended).
    bool sceneLoadedEarly = false;
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::SequencerState)
