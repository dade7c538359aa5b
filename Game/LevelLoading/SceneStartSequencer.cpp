/*
 * Runs a scene's registered tasks from one coroutine, restarted by each scene-loaded event.
 * Register fills pending before the start and queue afterwards; Process moves pending over to
 * queue, activating each task on the way, then waits on the front of queue until it is empty. The
 * tasks therefore run side by side, and only the waiting is in order. After Done, a late task
 * takes the state back to Waiting.
 */
#include "Game/LevelLoading/SceneStartSequencer.h"

#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"
#include "ScriptAPI/Core/PollingYieldInstruction.h"

namespace Brenvik
{
using Ostrevan::TaskBehaviour;
using QuarnEngine::SceneManagement::LoadSceneMode;
using QuarnEngine::SceneManagement::Scene;
using QuarnEngine::SceneManagement::SceneManager;
using TaskList = System::Collections::Generic::List<TaskBehaviour>;

namespace SceneStartSequencerCpp
{
// Finished (completed or aborted) or gone: what the wait for a queued behaviour waits for.
bool HasEnded(const Ref<TaskBehaviour>& item)
{
    return !item || item->Status == TaskBehaviour::kTaskCompleted || item->Status == TaskBehaviour::kTaskFailed;
}
} // namespace SceneStartSequencerCpp

void SceneStartSequencer::Ctor()
{
    startDelay = kDefaultStartDelay;
    pending = ScriptRuntime::New<TaskList>();
    queue = ScriptRuntime::New<TaskList>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

void SceneStartSequencer::Awake()
{
    Ostrevan::ExtendedBehaviour::Awake();
    // A bound handler is already subscribed; adding it again would restart the processing twice
    // for one scene load.
    if (sceneLoadedHandler)
        return;
    sceneLoadedHandler = SceneManager::SceneLoadedAction::Bind<&SceneStartSequencer::OnSceneLoaded>(this);
    SceneManager::add_sceneLoaded(sceneLoadedHandler);
}

void SceneStartSequencer::OnDestroy()
{
    if (sceneLoadedHandler)
        SceneManager::remove_sceneLoaded(sceneLoadedHandler);
    sceneLoadedHandler = Ref<SceneManager::SceneLoadedAction>();
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void SceneStartSequencer::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    // An event that came before the initialisation ended (or while the sequencer was inactive).
    if (sceneLoadedEarly)
    {
        sceneLoadedEarly = false;
        StartProcessing();
    }
}

void SceneStartSequencer::set_State(SequencerState value)
{
    if (state == value)
        return;
    // Stored before the callbacks run, so a Completed subscriber that reads the state or registers
    // a task already meets the new value.
    state = value;
    if (value == SequencerState::Done)
        if (Ref<System::Action<>> callbacks = Ostrevan::AtomicCallbackList::Take(Completed))
            callbacks->Invoke();
    NotifyChanged();
}

void SceneStartSequencer::Activate(Ref<TaskBehaviour> item)
{
    item->Run(kActivationMode, Ref<Ostrevan::ExtendedBehaviour>());
}

void SceneStartSequencer::Register(Ref<TaskBehaviour> item)
{
    if (state == SequencerState::NotStarted)
    {
        pending->Add(item);
        return;
    }
    queue->Add(item);
    Activate(item);
}

void SceneStartSequencer::OnSceneLoaded(Scene, LoadSceneMode)
{
    if (!IsActivated())
    {
        sceneLoadedEarly = true;
        return;
    }
    StartProcessing();
}

void SceneStartSequencer::StartProcessing()
{
    // The earlier run is finished first, since two copies of Process would both take entries off
    // the one queue.
    if (processing)
        processing->Finish();
    processing = StartRoutine(Process());
}

Ref<System::Collections::IEnumerator> SceneStartSequencer::Process()
{
    if (startDelay != 0.0f)
        co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForRealtimeSeconds>(startDelay));
    // From here on Register appends to queue and activates at once. With A and B pending and A
    // registering C during its activation, queue becomes A, C, B.
    set_State(SequencerState::Starting);
    // Read afresh on every pass: an activation may register more.
    for (int32_t i = 0; i < pending->Count(); ++i)
    {
        Ref<TaskBehaviour> item = (*pending)[i];
        queue->Add(item);
        Activate(item);
    }
    pending->Clear();
    for (;;)
    {
        // The routine has no end of its own: with nothing queued it looks again every frame. A
        // scene without tasks stays in Starting, and Completed does not fire until a task has been
        // registered and has ended.
        if (queue->Count() == 0)
        {
            co_yield nullptr;
            continue;
        }
        set_State(SequencerState::Waiting);
        while (queue->Count() > 0)
        {
            // Ended entries at the front go together (one move of the rest); a wait that is already over
            // costs no frame.
            int32_t ended = 0;
            // For a queue of ended, ended, running, ended the count stops at 2; the last entry
            // stays until the running one is over.
            while (ended < queue->Count() && SceneStartSequencerCpp::HasEnded((*queue)[ended]))
                ++ended;
            if (ended > 0)
            {
                queue->RemoveRange(0, ended);
                continue;
            }
            co_yield Ref<System::Object>(WaitUntilTaskEnded((*queue)[0]));
        }
        set_State(SequencerState::Done);
    }
}
} // namespace Brenvik
