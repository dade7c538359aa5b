/*
 * Takes the playable graphs through each frame: player-loop steps call the one manager, which
 * samples the clocks, then runs the phases in turn. A phase first carries out queued commands, the
 * route by which graphs enter and leave the playing list, then rebuilds its evaluation lists if
 * they are marked dirty. Thread-safe graphs are evaluated in jobs that are waited for, the others
 * after them on the main thread, and then outputs finish, stage callbacks run and the phase's hook
 * comes last. The sampling steps must come before the phases that read their clock, since
 * evaluation takes its delta from there.
 */
#include "Runtime/Director/Core/DirectorManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Director/Core/ConnectionBlock.h"
#include "Runtime/Director/Core/HandleNode.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableGraphEvaluation.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Director/Core/ScriptPlayableCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Scripting/IAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace DirectorManagerCpp
{
DirectorManager* s_Manager = nullptr;
// Indexed by phase number; a null entry means that the phase has no extra work. The hooks live
// outside the manager, so they outlast its destruction.
void (*s_PhaseHooks[kDirectorPhaseCount])() = {};
bool (*s_RenderFrameQuery)() = nullptr;

constexpr uint32_t kPreallocatedPlayableNodes = 128;
constexpr uint32_t kNotificationReserve = 10;
// A command may post further commands while it runs, so the rounds are bounded; what is left stays
// queued for the next ProcessCommands call.
constexpr int32_t kMaxCommandBatches = 10;

int32_t PhaseIndex(DirectorPhase phase)
{
    return static_cast<int32_t>(phase);
}

// Relies on the fixed phases holding the lowest numbers, 0 and 1. A phase inserted before or
// between them would take the wrong clock.
bool IsFixedPhase(int32_t phase)
{
    return phase <= PhaseIndex(DirectorPhase::kFixedUpdatePostPhysics);
}

// Without a time manager all three deltas stay 0, so graphs are still evaluated but do not advance
// by game time.
DirectorFrameTimes ReadFrameTimes()
{
    DirectorFrameTimes times;
    if (TimeManager* time = GetTimeManagerIfExists())
    {
        times.m_ScaledDelta = time->GetDeltaTime();
        times.m_UnscaledDelta = time->GetUnscaledDeltaTime();
        times.m_FixedDelta = time->GetFixedDeltaTime();
    }
    return times;
}

void RunPhaseStep(DirectorPhase phase)
{
    if (s_Manager != nullptr)
        s_Manager->RunPhase(phase);
}

void SampleTimeStep()
{
    if (s_Manager != nullptr)
        s_Manager->SampleTime(ReadFrameTimes());
}
void FixedSampleTimeStep()
{
    if (s_Manager != nullptr)
        s_Manager->FixedSampleTime(ReadFrameTimes());
}
void FixedUpdateStep() { RunPhaseStep(DirectorPhase::kFixedUpdate); }
void FixedUpdatePostPhysicsStep() { RunPhaseStep(DirectorPhase::kFixedUpdatePostPhysics); }
void UpdateStep() { RunPhaseStep(DirectorPhase::kUpdate); }
void UpdateAnimationBeginStep() { RunPhaseStep(DirectorPhase::kUpdateAnimationBegin); }
void UpdateAnimationEndStep() { RunPhaseStep(DirectorPhase::kUpdateAnimationEnd); }
void DeferredEvaluateStep()
{
    if (s_Manager != nullptr)
        s_Manager->DeferredEvaluate();
}
// The second command pass picks up what the late-update callbacks and hook posted, so those
// commands do not depend on the render phase, which may be skipped.
void LateUpdateStep()
{
    RunPhaseStep(DirectorPhase::kLateUpdate);
    if (s_Manager != nullptr)
        s_Manager->ProcessCommands();
}
// Skipping the phase also skips the command processing at its start; queued commands then wait for
// the next step that processes them.
void RenderImageStep()
{
    if (s_RenderFrameQuery == nullptr || s_RenderFrameQuery())
        RunPhaseStep(DirectorPhase::kRenderImage);
}

struct StepSlot
{
    PlayerLoopStep m_Step;
    PlayerLoopCallback m_Callback;
};
// Both the constructor and the destructor walk this table, so a step added here is installed and
// removed without further code.
constexpr StepSlot kSteps[] = {
    {kEarlyUpdateDirectorSampleTime, &SampleTimeStep},
    {kFixedUpdateDirectorFixedSampleTime, &FixedSampleTimeStep},
    {kFixedUpdateDirectorFixedUpdate, &FixedUpdateStep},
    {kFixedUpdateDirectorFixedUpdatePostPhysics, &FixedUpdatePostPhysicsStep},
    {kUpdateDirectorUpdate, &UpdateStep},
    {kPreLateUpdateDirectorDeferredEvaluate, &DeferredEvaluateStep},
    {kPreLateUpdateDirectorUpdateAnimationBegin, &UpdateAnimationBeginStep},
    {kPreLateUpdateDirectorUpdateAnimationEnd, &UpdateAnimationEndStep},
    {kPostLateUpdateDirectorLateUpdate, &LateUpdateStep},
    {kPostLateUpdateDirectorRenderImage, &RenderImageStep},
};

// Commands run before the clear, so the graph passes they cause come before the script callback
// tables go.
void FlushAndClearScripts()
{
    if (s_Manager == nullptr)
        return;
    s_Manager->ProcessCommands();
    s_Manager->ClearScriptCache();
}

void TimeWasReset()
{
    if (s_Manager != nullptr)
        s_Manager->SkipNextDelta();
}

struct JobBatch
{
    const void* m_Entries; // EvaluationEntry array
    size_t m_Stride;
};

// The delta and audio values a graph's time update mode picks from its clock.
void GraphTimes(const PlayableGraph& graph, const DirectorClock& clock, double& delta, uint64_t& position)
{
    switch (graph.GetTimeUpdateMode())
    {
        case kDirectorUpdateGameTime: delta = clock.m_ScaledDelta; break;
        case kDirectorUpdateUnscaledGameTime: delta = clock.m_UnscaledDelta; break;
        case kDirectorUpdateDSPClock: delta = clock.m_AudioDelta; break;
        // A graph in any other mode is still evaluated in its phase, but with a delta of 0.
        default: delta = 0.0; break;
    }
    // A DSP-clock graph gets the smoothed position because its delta, m_AudioDelta, is the very
    // step that position made this frame; the other modes get the expected one.
    position = graph.GetTimeUpdateMode() == kDirectorUpdateDSPClock ? clock.m_SmoothedAudioPosition
                                                                     : clock.m_ExpectedAudioPosition;
}

// Adds whole samples and a fraction to a position, carrying a full sample out of the fraction.
void AdvanceSamples(uint64_t& position, double& fraction, double samples)
{
    // Samples must not be negative, as the whole part is cast to unsigned. With a fraction of
    // 0.75, adding 800.5 moves the position by 800 and makes the fraction 1.25; the carry then
    // gives 801 and 0.25. One carry is enough because both fractions start below 1.
    const double whole = std::floor(samples);
    position += static_cast<uint64_t>(whole);
    fraction += samples - whole;
    if (fraction >= 1.0)
    {
        position += 1;
        fraction -= 1.0;
    }
}
} // namespace DirectorManagerCpp

DirectorManager::DirectorManager()
{
    using namespace DirectorManagerCpp;
    for (int32_t phase = 0; phase < kDirectorPhaseCount; ++phase)
    {
        // These arrays are declared without a memory label, unlike m_Playing, so they get theirs
        // here before anything is pushed.
        m_JobLists[phase].set_memory_label(kMemDirector);
        m_MainLists[phase].set_memory_label(kMemDirector);
        m_StageCallbacks[phase].set_memory_label(kMemDirector);
    }
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    for (const StepSlot& slot : kSteps)
        table.callbacks[slot.m_Step] = slot.m_Callback;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // The registration checks keep a callback from being entered twice, which would run the flush
    // twice for one event.
    if (!callbacks.beforeDomainUnload.IsRegistered(&FlushAndClearScripts))
        callbacks.beforeDomainUnload.Register(&FlushAndClearScripts);
    if (!callbacks.objectsCleanupStarting.IsRegistered(&FlushAndClearScripts))
        callbacks.objectsCleanupStarting.Register(&FlushAndClearScripts);
    if (!callbacks.objectsCleanupFinished.IsRegistered(&FlushAndClearScripts))
        callbacks.objectsCleanupFinished.Register(&FlushAndClearScripts);
    if (!callbacks.afterTimeReset.IsRegistered(&TimeWasReset))
        callbacks.afterTimeReset.Register(&TimeWasReset);
    PreallocateHandleNodes(HandleNodePool::kPlayables, kPreallocatedPlayableNodes);
    m_Notifications.reserve(kNotificationReserve);
}

DirectorManager::~DirectorManager()
{
    using namespace DirectorManagerCpp;
    // Dropping the queue moves its records to the free stack, so the loop below deletes queued and
    // spare records alike. It has to come before the PopAll.
    DropQueuedCommands();
    AtomicNode* node = m_FreeCommandNodes.PopAll();
    while (node != nullptr)
    {
        AtomicNode* next = node->Next();
        QUARN_DELETE(node, kMemDirector);
        node = next;
    }
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    for (const StepSlot& slot : kSteps)
    {
        // A slot is cleared only while it still holds this manager's callback, so one that was
        // installed over it stays.
        if (table.callbacks[slot.m_Step] == slot.m_Callback)
            table.callbacks[slot.m_Step] = nullptr;
    }
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.beforeDomainUnload.Unregister(&FlushAndClearScripts);
    callbacks.objectsCleanupStarting.Unregister(&FlushAndClearScripts);
    callbacks.objectsCleanupFinished.Unregister(&FlushAndClearScripts);
    callbacks.afterTimeReset.Unregister(&TimeWasReset);
}

PlayableGraphHandle DirectorManager::CreateGraph(const char* name)
{
    // The new graph gets no evaluation until a play command moves it to the playing list. The lock
    // is needed because this may run on any thread while the main thread edits the stopped list.
    const PlayableGraphHandle handle = CreatePlayableGraph(name);
    Mutex::AutoLock lock(m_StoppedLock);
    m_Stopped.push_back(ResolvePlayableGraph(handle));
    return handle;
}

void DirectorManager::DestroyGraph(PlayableGraphHandle handle)
{
    // A handle that no longer resolves ends here, so destroying the same graph twice does nothing
    // the second time.
    PlayableGraph* graph = ResolvePlayableGraph(handle);
    if (graph == nullptr)
        return;
    graph->ReleaseOwnerObject();
    // Every issued handle dies now; the command carries the node's new version to the teardown.
    HandleNode* node = handle.m_Node;
    // For example, handles issued at version 4 stop resolving once the node stands at 6, while the
    // command posted with 6 still finds the graph.
    const uint32_t version = node->m_Version += 2;
    PostCommand(node, version, GraphCommand::kDestroy);
}

// The command keeps the node and version rather than the graph's pointer, so whether the graph is
// still there is decided when the command runs. A null node is ignored.
void DirectorManager::PostCommand(HandleNode* node, uint32_t version, GraphCommand command)
{
    if (node == nullptr)
        return;
    AtomicNode* record = m_FreeCommandNodes.Pop();
    if (record == nullptr)
        record = QUARN_NEW(AtomicNode, kMemDirector);
    // All three slots are filled before Push, which is what makes the record visible to
    // ProcessCommands on the main thread.
    record->SetData(0, node);
    record->SetData(1, reinterpret_cast<void*>(static_cast<uintptr_t>(version)));
    record->SetData(2, reinterpret_cast<void*>(static_cast<uintptr_t>(command)));
    m_Commands.Push(record);
}

void DirectorManager::DropQueuedCommands()
{
    AtomicNode* node = m_Commands.PopAll();
    while (node != nullptr)
    {
        // The link is read before Push, which ties the record into the free stack and overwrites
        // it.
        AtomicNode* next = node->Next();
        m_FreeCommandNodes.Push(node);
        node = next;
    }
}

// A graph sits in one of the two lists at a time, so finding it among the playing ones ends the
// search. Only the stopped list needs the lock.
void DirectorManager::Unlink(PlayableGraph* graph)
{
    auto drop = [graph](dynamic_array<PlayableGraph*>& list) {
        auto found = std::find(list.begin(), list.end(), graph);
        if (found == list.end())
            return false;
        list.erase(found);
        return true;
    };
    if (drop(m_Playing))
    {
        // RunPhase compares this count to learn whether a graph it copied may have left; a removal
        // from m_Playing that did not count would leave it using stale pointers.
        ++m_PlayingRemovals;
        return;
    }
    Mutex::AutoLock lock(m_StoppedLock);
    drop(m_Stopped);
}

// The evaluation and callback lists hold raw pointers, so they are purged at once instead of
// waiting for the next rebuild.
void DirectorManager::ForgetGraph(PlayableGraph* graph)
{
    Unlink(graph);
    for (int32_t phase = 0; phase < kDirectorPhaseCount; ++phase)
    {
        for (dynamic_array<EvaluationEntry>* list : {&m_JobLists[phase], &m_MainLists[phase]})
        {
            // Walking backwards keeps the indices still to be visited valid, as an erase shifts
            // only the entries behind it.
            for (size_t i = list->size(); i-- > 0;)
            {
                if ((*list)[i].m_Graph == graph)
                    list->erase(list->begin() + i);
            }
        }
        for (StageCallbackEntry& entry : m_StageCallbacks[phase])
        {
            for (size_t i = entry.m_Outputs.size(); i-- > 0;)
            {
                // Each stored output is dereferenced here, so the graph's outputs must still exist
                // when ForgetGraph is called.
                if (&entry.m_Outputs[i]->GetGraph() == graph)
                    entry.m_Outputs.erase(entry.m_Outputs.begin() + i);
            }
        }
    }
    m_ListsDirty = true;
    m_CallbacksDirty = true;
}

// Returns whether the evaluation lists and stage callbacks have to be rebuilt; ProcessCommands
// gathers the results and marks them dirty once.
bool DirectorManager::RunCommand(PlayableGraph& graph, GraphCommand command)
{
    graph.AdvanceFrameIndex();
    switch (command)
    {
        case GraphCommand::kPlay:
            // Playing a graph that already plays takes it out and appends it again, so it is
            // listed once but gets another start pass.
            Unlink(&graph);
            EvaluateGraph(graph, EvaluationKind::kGraphStart, m_NormalClock.m_ExpectedAudioPosition,
                          m_NormalClock.m_SampleRate, false, 0.0);
            // Advanced a second time so that the start pass and the first regular evaluation run
            // under different frame indices, even within the same frame.
            graph.AdvanceFrameIndex();
            m_Playing.push_back(&graph);
            return true;
        case GraphCommand::kStop:
        {
            Unlink(&graph);
            EvaluateGraph(graph, EvaluationKind::kGraphStop, m_NormalClock.m_ExpectedAudioPosition,
                          m_NormalClock.m_SampleRate, false, 0.0);
            // Delivered right here, as part of the stop, rather than left for the deferred step.
            graph.DeliverNotifications();
            // Locked only after the pass and the delivery, so code called from them can create
            // graphs without meeting a held lock.
            Mutex::AutoLock lock(m_StoppedLock);
            m_Stopped.push_back(&graph);
            return true;
        }
        case GraphCommand::kDestroy:
            Unlink(&graph);
            EvaluateGraph(graph, EvaluationKind::kGraphDestroy, m_NormalClock.m_ExpectedAudioPosition,
                          m_NormalClock.m_SampleRate, false, 0.0);
            graph.DeliverNotifications();
            // The graph must not be touched after this call; the caller uses only the returned
            // value.
            DestroyPlayableGraph(graph.GetHandle());
            return true;
        case GraphCommand::kRecheckThreadSafety:
            return graph.UpdateThreadSafety();
        case GraphCommand::kClearThreadSafe:
            graph.SetThreadSafeFlag(false);
            return true;
        case GraphCommand::kFlushDestroyedPlayables:
            graph.FlushDestroyedPlayables();
            return false;
    }
    return false;
}

void DirectorManager::ProcessCommands()
{
    using namespace DirectorManagerCpp;
    // A command's pass can lead back here. The nested call returns, and what it would have run is
    // taken by a later round of the outer loop.
    if (m_ProcessingCommands)
        return;
    m_ProcessingCommands = true;
    bool listsChanged = false;
    dynamic_array<AtomicNode*> batch(kMemTempAlloc);
    for (int32_t round = 0; round < kMaxCommandBatches; ++round)
    {
        AtomicNode* node = m_Commands.PopAll();
        if (node == nullptr)
            break;
        batch.clear();
        // The whole chain is copied out before any record is recycled, because pushing a record to
        // the free stack changes its link.
        for (; node != nullptr; node = node->Next())
            batch.push_back(node);
        // The stack gives the newest first: walk back to run them in posting order.
        for (size_t i = batch.size(); i-- > 0;)
        {
            AtomicNode* record = batch[i];
            PlayableGraphHandle handle;
            handle.m_Node = static_cast<HandleNode*>(record->GetData(0));
            handle.m_Version = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record->GetData(1)));
            const GraphCommand command =
                static_cast<GraphCommand>(static_cast<int32_t>(reinterpret_cast<uintptr_t>(record->GetData(2))));
            // The fields are already copied, so the record can be reused by a command posted while
            // this one runs.
            m_FreeCommandNodes.Push(record);
            // A play posted at version 4 and followed by DestroyGraph no longer resolves and is
            // dropped, while the destroy, posted with version 6, runs. RunCommand stands left of
            // the || so that an earlier true cannot skip it.
            if (PlayableGraph* graph = ResolvePlayableGraph(handle))
                listsChanged = RunCommand(*graph, command) || listsChanged;
        }
    }
    if (listsChanged)
    {
        m_ListsDirty = true;
        m_CallbacksDirty = true;
    }
    m_ProcessingCommands = false;
}

void DirectorManager::RebuildEvaluationLists()
{
    if (!m_ListsDirty)
        return;
    for (int32_t phase = 0; phase < kDirectorPhaseCount; ++phase)
    {
        m_JobLists[phase].clear();
        m_MainLists[phase].clear();
    }
    for (PlayableGraph* graph : m_Playing)
    {
        // An out-of-range phase is moved to the nearest valid one: -1 becomes 0 and 9 becomes 6.
        const int32_t phase = std::clamp(graph->GetUpdatePhase(), 0, kDirectorPhaseCount - 1);
        EvaluationEntry entry;
        entry.m_Graph = graph;
        (graph->IsThreadSafe() ? m_JobLists[phase] : m_MainLists[phase]).push_back(entry);
    }
    m_ListsDirty = false;
}

// Both bounds are included. The lists are rebuilt first, so graphs whose play command has already
// run are advanced too.
void DirectorManager::AdvanceFrameIndices(int32_t firstPhase, int32_t lastPhase)
{
    RebuildEvaluationLists();
    for (int32_t phase = firstPhase; phase <= lastPhase; ++phase)
    {
        for (EvaluationEntry& entry : m_JobLists[phase])
            entry.m_Graph->AdvanceFrameIndex();
        for (EvaluationEntry& entry : m_MainLists[phase])
            entry.m_Graph->AdvanceFrameIndex();
    }
}

// Keeps two positions, both driven by the frame's unscaled time: the expected one jumps to the DSP
// clock when it strays too far, the smoothed one is bent towards it bit by bit.
void DirectorManager::UpdateAudioClock(float unscaledDelta)
{
    using namespace DirectorManagerCpp;
    DirectorClock& clock = m_NormalClock;
    // The audio module sits above the director: it is reached through its registration slot.
    IAudio* audio = GetAudioModule();
    // No output while the module's output sample rate is not positive (no kit system running).
    const int32_t outputRate = audio != nullptr ? audio->GetOutputSampleRate() : 0;
    // A missing module counts as rate 0, so the code below can use the pointer. Zeroed positions
    // make the clock start afresh when output returns.
    if (outputRate <= 0)
    {
        clock.m_AudioDelta = 0.0f;
        clock.m_LastAudioReading = 0;
        clock.m_SmoothedAudioPosition = clock.m_ExpectedAudioPosition = 0;
        clock.m_SmoothedAudioFraction = clock.m_ExpectedAudioFraction = clock.m_Drift = 0.0;
        return;
    }
    const uint64_t now = audio->GetDSPClock();
    const uint32_t sampleRate = static_cast<uint32_t>(outputRate);
    const uint32_t bufferLength = static_cast<uint32_t>(std::max(audio->GetDSPBufferSize(), 0));
    // Rate and buffer length are taken once and kept until the clock is replaced, on a resume or a
    // time reset. Zero stands for not yet set here and in the last reading.
    if (clock.m_SampleRate == 0)
        clock.m_SampleRate = sampleRate;
    if (clock.m_AudioBufferLength == 0)
        clock.m_AudioBufferLength = bufferLength;
    if (clock.m_LastAudioReading == 0)
        clock.m_LastAudioReading = now;
    double samples = static_cast<double>(clock.m_SampleRate) * unscaledDelta;
    AdvanceSamples(clock.m_ExpectedAudioPosition, clock.m_ExpectedAudioFraction, samples);
    const double buffer = clock.m_AudioBufferLength;
    // With a buffer of 1024 samples the limit is 2048: an expected position of 45000 against a
    // reading of 48000 is 3000 off and jumps, while 2000 off would be left. The casts let the
    // difference be negative.
    if (std::fabs(static_cast<double>(now) - static_cast<double>(clock.m_ExpectedAudioPosition)) > 2.0 * buffer)
    {
        clock.m_ExpectedAudioPosition = now;
        clock.m_ExpectedAudioFraction = 0.0;
    }
    // On a fresh start the position is the reading itself and the step is 0, so the first audio
    // delta is 0.
    if (clock.m_SmoothedAudioPosition == 0)
    {
        clock.m_SmoothedAudioPosition = now;
        clock.m_SmoothedAudioFraction = 0.0;
        clock.m_Drift = 0.0;
        samples = 0.0;
    }
    // The DSP clock moves in whole buffers, so several frames may read the same value. Measuring
    // drift on a repeated reading would mistake that wait for an error.
    if (now != clock.m_LastAudioReading)
    {
        // The signed cast gives a negative difference when the smoothed position is ahead: 48000
        // against 48512 is -512, and a drift of 0 becomes -256.
        const int32_t difference = static_cast<int32_t>(static_cast<uint32_t>(now - clock.m_SmoothedAudioPosition));
        clock.m_Drift = clock.m_Drift * 0.5 + difference * 0.5;
    }
    // Drift within half a buffer is ignored. With a buffer of 1024, a drift of 800 and a delta of
    // 0.02, the correction is 8 samples; at 48000 Hz the step grows from 960 to 968.
    const double correction =
        std::fabs(clock.m_Drift) > buffer / 2.0 ? clock.m_Drift * unscaledDelta * 0.5 : 0.0;
    // The floor of 0 keeps the smoothed position from running backwards and meets what
    // AdvanceSamples requires.
    const double step = std::max(samples + correction, 0.0);
    AdvanceSamples(clock.m_SmoothedAudioPosition, clock.m_SmoothedAudioFraction, step);
    clock.m_AudioDelta = clock.m_SampleRate != 0 ? static_cast<float>(step / clock.m_SampleRate) : 0.0f;
    clock.m_LastAudioReading = now;
}

void DirectorManager::SampleTime(const DirectorFrameTimes& times)
{
    RefillConnectionBlockPool();
    OrderPooledConnectionBlocks();
    OrderPooledHandleNodes();
    m_NormalClock.m_ScaledDelta = times.m_ScaledDelta;
    m_NormalClock.m_UnscaledDelta = times.m_UnscaledDelta;
    UpdateAudioClock(times.m_UnscaledDelta);
    // Comes after the sampled deltas are stored, which would otherwise overwrite the zeros. The
    // audio delta needs no reset: SkipNextDelta cleared the smoothed position, so that clock
    // restarts with a step of 0.
    if (m_SkipNextDelta)
    {
        m_NormalClock.m_ScaledDelta = 0.0f;
        m_NormalClock.m_UnscaledDelta = 0.0f;
        m_SkipNextDelta = false;
    }
    AdvanceFrameIndices(DirectorManagerCpp::PhaseIndex(DirectorPhase::kUpdate),
                        DirectorManagerCpp::PhaseIndex(DirectorPhase::kRenderImage));
}

void DirectorManager::FixedSampleTime(const DirectorFrameTimes& times)
{
    // Fixed-phase graphs on game time take the fixed step as their delta, not the frame's.
    m_FixedClock.m_ScaledDelta = times.m_FixedDelta;
    m_FixedClock.m_UnscaledDelta = times.m_UnscaledDelta;
    AdvanceFrameIndices(DirectorManagerCpp::PhaseIndex(DirectorPhase::kFixedUpdate),
                        DirectorManagerCpp::PhaseIndex(DirectorPhase::kFixedUpdatePostPhysics));
}

namespace DirectorManagerCpp
{
// One job's input. It carries its own copy of the clock, so a worker reads nothing from the
// manager.
struct JobEvaluation
{
    PlayableGraph* m_Graph;
    DirectorClock m_Clock;
};

// The index selects the job's own element, so jobs share no entry.
void EvaluateOnWorker(void* userData, unsigned index)
{
    JobEvaluation& job = static_cast<JobEvaluation*>(userData)[index];
    double delta = 0.0;
    uint64_t position = 0;
    GraphTimes(*job.m_Graph, job.m_Clock, delta, position);
    EvaluateGraph(*job.m_Graph, EvaluationKind::kRegular, position, job.m_Clock.m_SampleRate, true, delta);
}
} // namespace DirectorManagerCpp

void DirectorManager::RunPhase(DirectorPhase phase)
{
    using namespace DirectorManagerCpp;
    const int32_t p = PhaseIndex(phase);
    // Commands come before the rebuild, so a graph played since the last phase is already
    // evaluated in this one and a stopped one is not.
    ProcessCommands();
    RebuildEvaluationLists();
    const DirectorClock& clock = IsFixedPhase(p) ? m_FixedClock : m_NormalClock;
    // The lists hold playing graphs only; a graph leaves them through Unlink, which counts. While
    // the count stands, every graph copied from them still plays, without a search per graph.
    const uint64_t removals = m_PlayingRemovals;
    // Compares pointers without dereferencing them, so it can be asked about a graph that has been
    // deleted. A graph removed and played again is found by the search.
    auto stillPlaying = [this, removals](PlayableGraph* graph) {
        return m_PlayingRemovals == removals || std::find(m_Playing.begin(), m_Playing.end(), graph) != m_Playing.end();
    };

    dynamic_array<EvaluationEntry>& jobs = m_JobLists[p];
    if (!jobs.empty())
    {
        dynamic_array<JobEvaluation> work(kMemTempAlloc);
        work.reserve(jobs.size());
        for (EvaluationEntry& entry : jobs)
        {
            entry.m_Clock = clock;
            work.push_back(JobEvaluation{entry.m_Graph, clock});
        }
        JobFence fence;
        ScheduleJobForEach(fence, &EvaluateOnWorker, work.data(), static_cast<uint32_t>(work.size()));
        // The wait is needed because the jobs read the work array, which ends with this block, and
        // because the steps below use the graphs they evaluate.
        SyncFence(fence);
    }
    // Lists may change under a callback (a graph destroyed through ForgetGraph): walk copies.
    dynamic_array<PlayableGraph*> evaluated(kMemTempAlloc);
    for (const EvaluationEntry& entry : jobs)
        evaluated.push_back(entry.m_Graph);
    // Graphs before this index were evaluated by the jobs; the main-thread loop starts after them,
    // while the finishing loop covers both groups.
    const size_t mainStart = evaluated.size();
    for (const EvaluationEntry& entry : m_MainLists[p])
        evaluated.push_back(entry.m_Graph);
    for (size_t i = mainStart; i < evaluated.size(); ++i)
    {
        PlayableGraph* graph = evaluated[i];
        // Asked again for each graph, since evaluating one may remove another that comes later in
        // the copy.
        if (!stillPlaying(graph))
            continue;
        double delta = 0.0;
        uint64_t position = 0;
        GraphTimes(*graph, clock, delta, position);
        EvaluateGraph(*graph, EvaluationKind::kRegular, position, clock.m_SampleRate, false, delta);
    }
    for (PlayableGraph* graph : evaluated)
    {
        if (!stillPlaying(graph))
            continue;
        if ((graph->GetFlags() & kGraphStageCallbacksStale) != 0)
            m_CallbacksDirty = true;
        // Skipping here leaves the stale flag set, so the graph still asks for a rebuild of the
        // callbacks once its cycle is gone.
        if (graph->CheckCycles())
            continue;
        for (uint32_t o = 0; o < graph->GetOutputCount(); ++o)
            graph->GetOutput(o)->FinishEvaluation();
        graph->ClearFlags(kGraphStageCallbacksStale);
    }
    // Placed after the loop, which may have found stale graphs, and before the copy, so the
    // callbacks see the current outputs.
    RebuildStageCallbacks();
    // Copies again: a callback may post commands or change the lists.
    dynamic_array<StageCallbackEntry> callbacks(kMemTempAlloc);
    for (const StageCallbackEntry& entry : m_StageCallbacks[p])
    {
        StageCallbackEntry& copy = callbacks.emplace_back();
        copy.m_Callback = entry.m_Callback;
        copy.m_Outputs = entry.m_Outputs;
    }
    for (const StageCallbackEntry& entry : callbacks)
        entry.m_Callback(entry.m_Outputs.data(), entry.m_Outputs.size());
    // Runs even when the phase had no graphs.
    if (s_PhaseHooks[p] != nullptr)
        s_PhaseHooks[p]();
}

// Groups outputs by callback function within each phase, so a callback is called once with all its
// outputs. All phases are rebuilt together, in playing order.
void DirectorManager::RebuildStageCallbacks()
{
    if (!m_CallbacksDirty)
        return;
    for (int32_t phase = 0; phase < kDirectorPhaseCount; ++phase)
        m_StageCallbacks[phase].clear();
    dynamic_array<PlayableStageCallbackRequest> requests(kMemTempAlloc);
    for (PlayableGraph* graph : m_Playing)
    {
        if (graph->HasCycle())
            continue;
        for (uint32_t o = 0; o < graph->GetOutputCount(); ++o)
        {
            PlayableOutput* output = graph->GetOutput(o);
            requests.clear();
            output->AddStageCallbacks(requests);
            for (const PlayableStageCallbackRequest& request : requests)
            {
                dynamic_array<StageCallbackEntry>& list =
                    m_StageCallbacks[std::clamp(static_cast<int32_t>(request.m_Phase), 0, kDirectorPhaseCount - 1)];
                // Three outputs from two graphs that ask for the same callback in the same phase
                // end up in one entry holding three outputs.
                auto found = std::find_if(list.begin(), list.end(), [&](const StageCallbackEntry& entry) {
                    return entry.m_Callback == request.m_Callback;
                });
                StageCallbackEntry& entry = found != list.end() ? *found : list.emplace_back();
                entry.m_Callback = request.m_Callback;
                entry.m_Outputs.push_back(output);
            }
        }
    }
    m_CallbacksDirty = false;
}

void DirectorManager::DeferredEvaluate()
{
    ProcessCommands();
    dynamic_array<PlayableGraphHandle> pending(kMemTempAlloc);
    // The swap leaves the member list empty, so a graph enlisted during delivery waits for the
    // next deferred step instead of growing the list being walked.
    pending.swap(m_Notifications);
    for (const PlayableGraphHandle& handle : pending)
    {
        // Handles are kept instead of pointers, so a graph destroyed since it was enlisted fails
        // to resolve and is passed over.
        if (PlayableGraph* graph = ResolvePlayableGraph(handle))
            graph->DeliverNotifications();
    }
    // Commands posted by the receivers take effect now, before the next phase starts.
    ProcessCommands();
}

void DirectorManager::EnlistNotifications(PlayableGraph& graph)
{
    m_Notifications.push_back(graph.GetHandle());
}

void DirectorManager::SetPaused(bool paused)
{
    m_Paused = paused;
    // Walks the live playing list, so OnPauseChanged must not alter it directly; a posted command
    // is fine because it waits.
    for (PlayableGraph* graph : m_Playing)
    {
        for (Playable* playable : graph->GetPlayables())
        {
            if (!playable->IsDestroyed())
                playable->OnPauseChanged(paused);
        }
    }
    if (!paused)
    {
        // Dropping the audio state as well makes the clock start from the current reading, so the
        // time spent paused is not taken for drift.
        m_NormalClock = DirectorClock();
        m_FixedClock = DirectorClock();
    }
}

void DirectorManager::SkipNextDelta()
{
    // The flag is needed besides the cleared clocks, because the next SampleTime writes new deltas
    // into them.
    m_SkipNextDelta = true;
    m_NormalClock = DirectorClock();
    m_FixedClock = DirectorClock();
}

void DirectorManager::ClearScriptCache()
{
    GetScriptPlayableCallbackCache().Clear();
}

uint32_t DirectorManager::GetJobListCount(DirectorPhase phase) const
{
    return static_cast<uint32_t>(m_JobLists[static_cast<int32_t>(phase)].size());
}

uint32_t DirectorManager::GetMainListCount(DirectorPhase phase) const
{
    return static_cast<uint32_t>(m_MainLists[static_cast<int32_t>(phase)].size());
}

bool DirectorManager::IsInJobList(const PlayableGraph* graph) const
{
    for (const dynamic_array<EvaluationEntry>& list : m_JobLists)
    {
        for (const EvaluationEntry& entry : list)
        {
            if (entry.m_Graph == graph)
                return true;
        }
    }
    return false;
}

uint32_t DirectorManager::GetStageCallbackCount(DirectorPhase phase) const
{
    return static_cast<uint32_t>(m_StageCallbacks[static_cast<int32_t>(phase)].size());
}

DirectorManager& GetDirectorManager()
{
    using namespace DirectorManagerCpp;
    // The pointer is tested and set without a lock, so the first call belongs on the main thread.
    if (s_Manager == nullptr)
        s_Manager = QUARN_NEW(DirectorManager, kMemDirector);
    return *s_Manager;
}

DirectorManager* GetDirectorManagerIfExists()
{
    return DirectorManagerCpp::s_Manager;
}

void DestroyDirectorManager()
{
    using namespace DirectorManagerCpp;
    if (s_Manager == nullptr)
        return;
    // The destructor takes out the steps and callbacks; clearing the pointer then lets a later
    // GetDirectorManager build a new manager.
    QUARN_DELETE(s_Manager, kMemDirector);
    s_Manager = nullptr;
}

void SetDirectorPhaseHook(DirectorPhase phase, void (*hook)())
{
    // There is one hook per phase, so a second call for the same phase replaces the first.
    DirectorManagerCpp::s_PhaseHooks[static_cast<int32_t>(phase)] = hook;
}

void SetDirectorRenderFrameQuery(bool (*query)())
{
    DirectorManagerCpp::s_RenderFrameQuery = query;
}
