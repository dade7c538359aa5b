#pragma once
// SceneStartSequencer: the start sequence of a scene, one per scene (found by lookups from anywhere). After
// a scene load it waits startDelay seconds of real time, then activates (task run with argument 1) the
// lifecycle behaviours registered while it had not started, in registration order, and awaits their ends
// in that order; a behaviour registered later is activated at once and awaited after the others. Its
// State (fixed numbers: NotStarted 0, Waiting 1, Done 2, Starting 3) is notified once per change; the first
// Done after callbacks were added fires Completed once and clears it. A destroyed behaviour counts as
// finished; one that never finishes holds the state at Waiting. One processing routine runs at a time: a
// new scene-loaded event stops the running one and starts another. The subscription to the engine's
// scene-loaded event is made when the sequencer wakes, so that a sequencer whose initialisation ends after
// its scene's loaded event still starts: such an event is kept and processed when the sequencer is
// activated. Main thread; Completed may be subscribed from any thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/SceneManager.h"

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
