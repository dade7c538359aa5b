/*
 * Creates, connects and frees the playables and outputs of a graph, and posts play state and
 * thread-safety changes to the director manager as commands. Destruction takes two steps:
 * DestroyPlayable disconnects and marks, FlushDestroyedPlayables cleans up and frees, and Teardown
 * runs both before it deletes the outputs. Changes raise a flag that CheckCycles consumes, so one
 * cycle walk serves a whole batch of changes. The free functions list graphs made by
 * CreatePlayableGraph under a lock, turn handles into pointers and empty the list at shutdown.
 */
#include "Runtime/Director/Core/PlayableGraph.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/PagedBlocks.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraphEvaluation.h"
#include "Runtime/Director/Core/ScriptPlayableOutput.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

namespace PlayableGraphCpp
{
dynamic_array<PlayableGraph*>& LiveGraphs()
{
    // A function-local static, so the array is built on first use and not during static
    // initialisation.
    static dynamic_array<PlayableGraph*> s_Graphs(kMemDirector);
    return s_Graphs;
}

// Graphs may be made on any thread (the director manager's CreateGraph).
Mutex s_LiveGraphsLock;

void Forget(PlayableGraph* graph)
{
    Mutex::AutoLock lock(s_LiveGraphsLock);
    dynamic_array<PlayableGraph*>& graphs = LiveGraphs();
    for (size_t i = 0; i < graphs.size(); ++i)
    {
        if (graphs[i] == graph)
        {
            graphs.erase(graphs.begin() + i);
            return;
        }
    }
}
} // namespace PlayableGraphCpp

PlayableGraph::PlayableGraph(const char* name)
    : m_Name(name != nullptr ? name : "", kMemDirector), m_Playables(kMemDirector), m_PendingDestructions(kMemDirector),
      m_Outputs(kMemDirector)
{
}

PlayableGraph::~PlayableGraph()
{
    // The manager lets go of the graph first, while its playables, outputs and handle node are
    // still intact.
    if (DirectorManager* manager = GetDirectorManagerIfExists())
        manager->ForgetGraph(this);
    Teardown();
}

PlayableGraphHandle PlayableGraph::GetHandle()
{
    // The node is acquired on the first request, so a graph never asked for a handle has none;
    // DestroyPlayable tests for that. Later calls reuse the node.
    if (m_HandleNode == nullptr)
        m_HandleNode = AcquireHandleNode(HandleNodePool::kGraphs, this);
    m_HandleNode->m_Target = this;
    return PlayableGraphHandle{m_HandleNode, m_HandleNode->m_Version};
}

Playable* PlayableGraph::CreatePlayable(int32_t kind)
{
    return AddPlayable(NewPagedObject<Playable>(kMemDirector, *this, kind));
}

Playable* PlayableGraph::AddPlayable(Playable* playable)
{
    // One playable that may not run on a worker takes the whole graph off the workers.
    if (!playable->IsEffectivelyThreadSafe())
        ClearThreadSafe();
    m_Playables.push_back(playable);
    ++m_PlayableCount;
    MarkChanged();
    return playable;
}

void PlayableGraph::DestroyPlayable(PlayableHandle handle)
{
    // A marked playable still resolves until the flush, so the IsDestroyed test below is what
    // keeps it from being queued twice.
    Playable* playable = static_cast<Playable*>(handle.GetTarget());
    // A handle of another graph's playable is not this graph's to destroy.
    if (playable == nullptr || &playable->GetGraph() != this || playable->IsDestroyed())
        return;
    playable->DisconnectAllInputs();
    playable->DisconnectAllOutputs();
    playable->SetFlag(kPlayableDestroyed, true);
    // Only the first entry of a batch posts the flush: three playables destroyed in a row cost one
    // command. The test therefore has to come before the push_back. Without a handle node nothing
    // is posted, and the marked playables wait for a direct FlushDestroyedPlayables.
    if (m_PendingDestructions.empty() && m_HandleNode != nullptr)
        GetDirectorManager().PostCommand(GetHandle(), GraphCommand::kFlushDestroyedPlayables);
    m_PendingDestructions.push_back(handle);
    MarkChanged();
}

void PlayableGraph::DestroySubgraph(PlayableHandle handle)
{
    Playable* playable = static_cast<Playable*>(handle.GetTarget());
    if (playable == nullptr || &playable->GetGraph() != this || playable->IsDestroyed())
        return;
    // Cutting the outputs first also ends the recursion in a cycle: with A feeding B and B feeding
    // A, destroying A removes it from B's inputs before B is entered.
    playable->DisconnectAllOutputs();
    // Inputs are read one at a time: destroying one disconnects it from this playable.
    for (int32_t i = 0; i < playable->GetInputCount(); ++i)
    {
        Playable* source = playable->GetInput(i).m_Source;
        // A source goes even when it also feeds a playable outside this subgraph; its other
        // connections are not looked at.
        if (source != nullptr && !source->IsDestroyed())
            DestroySubgraph(source->GetHandle());
    }
    DestroyPlayable(handle);
}

void PlayableGraph::FlushDestroyedPlayables()
{
    // Done while the marked playables are still allocated, so that an output can inspect its
    // source before it is freed.
    for (PlayableOutput* output : m_Outputs)
        output->ValidateSource();
    // The list is taken over before any cleanup runs. If a DestroyCleanup destroys further
    // playables, they are appended to the emptied member and not to the array being iterated, and
    // wait for the next flush.
    dynamic_array<PlayableHandle> pending(kMemDirector);
    pending.swap(m_PendingDestructions);
    for (const PlayableHandle& handle : pending)
    {
        Playable* playable = static_cast<Playable*>(handle.GetTarget());
        if (playable == nullptr)
            continue;
        playable->DestroyCleanup();
        // Erased in place rather than swapped with the last entry, which keeps the array in
        // creation order.
        for (size_t i = 0; i < m_Playables.size(); ++i)
        {
            if (m_Playables[i] == playable)
            {
                m_Playables.erase(m_Playables.begin() + i);
                break;
            }
        }
        --m_PlayableCount;
        DeletePagedObject(playable, kMemDirector);
    }
}

bool PlayableGraph::Connect(Playable* source, int32_t sourcePort, Playable* destination, int32_t destinationPort)
{
    return Playable::Connect(source, sourcePort, destination, destinationPort);
}

ScriptPlayableOutput* PlayableGraph::CreateScriptOutput(const char*)
{
    ScriptPlayableOutput* output = QUARN_NEW_ARGS(ScriptPlayableOutput, kMemDirector, *this);
    AddOutput(output);
    return output;
}

PlayableOutput* PlayableGraph::AddOutput(PlayableOutput* output)
{
    m_Outputs.push_back(output);
    return output;
}

void PlayableGraph::Play()
{
    if (IsPlaying())
        return;
    // Clearing the flag directly is enough, because the graph does not count as playing yet. This
    // scan can only clear it; UpdateThreadSafety can set it again.
    for (const Playable* playable : m_Playables)
    {
        if (!playable->IsEffectivelyThreadSafe())
        {
            ClearFlags(kGraphThreadSafe);
            break;
        }
    }
    if (m_TimeUpdateMode != kDirectorUpdateManual)
        GetDirectorManager().PostCommand(GetHandle(), GraphCommand::kPlay);
    m_Flags |= kGraphPlaying;
}

void PlayableGraph::Stop()
{
    if (!IsPlaying())
        return;
    GetDirectorManager().PostCommand(GetHandle(), GraphCommand::kStop);
    ClearFlags(kGraphPlaying);
}

bool PlayableGraph::GraphIsPlaying() const
{
    // The pause counts only if the game was playing when the frame began; otherwise, or without a
    // manager, the flag alone decides.
    const DirectorManager* manager = GetDirectorManagerIfExists();
    if (manager != nullptr && manager->IsPaused() && WasPlayingAtFrameStart())
        return false;
    return IsPlaying();
}

void PlayableGraph::ClearThreadSafe()
{
    // Tested before the flag is cleared: once it is clear, further calls post nothing, so repeated
    // calls on a playing graph cost one command.
    if (IsPlaying() && IsThreadSafe())
        GetDirectorManager().PostCommand(GetHandle(), GraphCommand::kClearThreadSafe);
    ClearFlags(kGraphThreadSafe);
}

void PlayableGraph::RecheckThreadSafety()
{
    if (IsPlaying())
        GetDirectorManager().PostCommand(GetHandle(), GraphCommand::kRecheckThreadSafety);
}

bool PlayableGraph::UpdateThreadSafety()
{
    const bool before = IsThreadSafe();
    bool safe = true;
    // Marked playables no longer count, so destroying the only unsafe one lets the flag return
    // before the flush has freed it. A graph with no playables is thread-safe.
    for (const Playable* playable : m_Playables)
        safe = safe && (playable->IsDestroyed() || playable->IsEffectivelyThreadSafe());
    SetThreadSafeFlag(safe);
    return before != safe;
}

void PlayableGraph::MarkNotificationsWaiting()
{
    if ((m_Flags & kGraphNotificationsWaiting) == 0)
        GetDirectorManager().EnlistNotifications(*this);
    m_Flags |= kGraphNotificationsWaiting;
}

void PlayableGraph::DeliverNotifications()
{
    if ((m_Flags & kGraphNotificationsWaiting) == 0)
        return;
    // Cleared before delivery, so a receiver that queues another notification enlists the graph
    // anew. The loop goes by index because a receiver may add an output, which can move the array.
    ClearFlags(kGraphNotificationsWaiting);
    for (size_t i = 0; i < m_Outputs.size(); ++i)
        m_Outputs[i]->DeliverNotifications();
}

void PlayableGraph::Evaluate(double delta)
{
    const DirectorClock& clock = GetDirectorManager().GetClock(false);
    EvaluateGraphManually(*this, clock.m_ExpectedAudioPosition, clock.m_SampleRate, delta);
}

namespace PlayableGraphCpp
{
// The port is part of the identity because a pass-through playable picks its input by it: the same
// playable entered through ports 0 and 1 leads to different inputs, which is not yet a cycle.
struct PathEntry
{
    const Playable* m_Playable;
    int32_t m_Port;
    bool operator==(const PathEntry& other) const { return m_Playable == other.m_Playable && m_Port == other.m_Port; }
};

// Depth first from (playable, port); true on reaching a pair already on the path.
bool WalkForCycle(const Playable* playable, int32_t port, dynamic_array<PathEntry>& path)
{
    const PathEntry here{playable, port};
    if (std::find(path.begin(), path.end(), here) != path.end())
        return true;
    path.push_back(here);
    const int32_t count = playable->GetInputCount();
    if (playable->HasFlag(kPlayableTraverseMatchingInput))
    {
        // A port outside the inputs falls back to input 0: with 3 inputs, port 2 leads to input 2
        // and port 5 to input 0. TraverseWith chooses the same way, and the two must agree or the
        // check would follow another route than the evaluation.
        const int32_t k = port >= 0 && port < count ? port : 0;
        if (k < count)
        {
            const PlayableInput& input = playable->GetInput(k);
            if (input.m_Source != nullptr && WalkForCycle(input.m_Source, input.m_SourcePort, path))
                return true;
        }
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const PlayableInput& input = playable->GetInput(i);
            if (input.m_Source != nullptr && WalkForCycle(input.m_Source, input.m_SourcePort, path))
                return true;
        }
    }
    // Only the current route counts: a source shared by two inputs of one playable is popped after
    // the first branch, so meeting it in the second is no cycle. Returning true skips the pop and
    // leaves the route for CheckCycles to read.
    path.pop_back();
    return false;
}
} // namespace PlayableGraphCpp

bool PlayableGraph::CheckCycles()
{
    // No change since the last walk, so its answer still holds.
    if ((m_Flags & kGraphCheckCycles) == 0)
        return HasCycle();
    dynamic_array<PlayableGraphCpp::PathEntry> path(kMemTempAlloc);
    path.reserve(m_PlayableCount);
    bool cycle = false;
    for (size_t i = 0; i < m_Outputs.size() && !cycle; ++i)
    {
        const Playable* source = m_Outputs[i]->GetValidSource();
        if (source == nullptr)
            continue;
        path.clear();
        cycle = PlayableGraphCpp::WalkForCycle(source, m_Outputs[i]->GetSourceOutputPort(), path);
    }
    ClearFlags(kGraphCheckCycles | kGraphHasCycle);
    // The loop stops at the first cycle, so path still holds the route from that output to the
    // repeated pair. EvaluateGraph refuses to walk the graph when this is true.
    m_PassThroughCycle = cycle && std::any_of(path.begin(), path.end(), [](const PlayableGraphCpp::PathEntry& entry) {
                             return entry.m_Playable->HasFlag(kPlayableTraverseMatchingInput);
                         });
    if (cycle)
    {
        m_Flags |= kGraphHasCycle;
        WarningString("A cycle has been detected in an unnamed PlayableGraph; cycles are not supported.");
    }
    return cycle;
}

void PlayableGraph::SetTimeUpdateMode(int32_t mode)
{
    if (mode == kDirectorUpdateManual)
        Stop();
    m_TimeUpdateMode = mode;
}

void PlayableGraph::SetUpdatePhase(int32_t phase)
{
    if (!IsPlaying())
        m_UpdatePhase = phase;
}

void PlayableGraph::SetOwnerObject(ScriptingObjectPtr owner)
{
    m_OwnerObject.Release();
    m_OwnerObject.AcquireStrong(owner);
}

void PlayableGraph::Teardown()
{
    // DestroyPlayable marks and queues but does not erase from m_Playables, so the array can be
    // walked meanwhile. Playables marked earlier are already queued and go in the same flush.
    for (Playable* playable : m_Playables)
    {
        if (!playable->IsDestroyed())
            DestroyPlayable(playable->GetHandle());
    }
    // The flush asks every output to validate its source, so it must run while the outputs still
    // exist.
    FlushDestroyedPlayables();
    for (PlayableOutput* output : m_Outputs)
    {
        output->Destroy();
        DeletePagedObject(output, kMemDirector);
    }
    m_Outputs.clear();
    // Nulled after the release, so that a second run, as when the destructor follows an explicit
    // Teardown, does not release the node twice.
    if (m_HandleNode != nullptr)
    {
        ReleaseHandleNode(m_HandleNode);
        m_HandleNode = nullptr;
    }
    m_OwnerObject.Release();
}

PlayableGraphHandle CreatePlayableGraph(const char* name)
{
    PlayableGraph* graph = QUARN_NEW_ARGS(PlayableGraph, kMemDirector, name);
    const PlayableGraphHandle handle = graph->GetHandle();
    // The lock guards the list only; the graph is built before it is taken.
    Mutex::AutoLock lock(PlayableGraphCpp::s_LiveGraphsLock);
    PlayableGraphCpp::LiveGraphs().push_back(graph);
    return handle;
}

void DestroyPlayableGraph(PlayableGraphHandle handle)
{
    PlayableGraph* graph = ResolvePlayableGraph(handle);
    if (graph == nullptr)
        return;
    // Taken off the list before the delete, so the list holds no freed pointer and the lock is not
    // held during the teardown.
    PlayableGraphCpp::Forget(graph);
    QUARN_DELETE(graph, kMemDirector);
}

PlayableGraph* ResolvePlayableGraph(PlayableGraphHandle handle)
{
    return static_cast<PlayableGraph*>(handle.GetTarget());
}

Playable* ResolvePlayable(PlayableHandle handle)
{
    Playable* playable = static_cast<Playable*>(handle.GetTarget());
    return playable != nullptr && !playable->IsDestroyed() ? playable : nullptr;
}

PlayableOutput* ResolvePlayableOutput(PlayableOutputHandle handle)
{
    return static_cast<PlayableOutput*>(handle.GetTarget());
}

DirectorHandleCheck CheckPlayableGraphHandle(PlayableGraphHandle handle)
{
    if (handle.IsValid())
        return DirectorHandleCheck::kPasses;
    return handle.IsNull() ? DirectorHandleCheck::kNull : DirectorHandleCheck::kInvalid;
}

DirectorHandleCheck CheckPlayableOutputHandle(PlayableOutputHandle handle)
{
    if (handle.IsValid())
        return DirectorHandleCheck::kPasses;
    return handle.IsNull() ? DirectorHandleCheck::kNull : DirectorHandleCheck::kInvalid;
}

DirectorHandleCheck CheckPlayableHandle(PlayableHandle handle, bool nullAllowed)
{
    // With nullAllowed, the only handle that fails is one that is neither valid nor null.
    if (handle.IsValid())
        return DirectorHandleCheck::kPasses;
    if (handle.IsNull())
        return nullAllowed ? DirectorHandleCheck::kPasses : DirectorHandleCheck::kNull;
    return DirectorHandleCheck::kInvalid;
}

// A playable marked for destruction still counts until the flush, unlike in ResolvePlayable. A
// null or dead handle gives false.
bool IsPlayableInGraph(const PlayableGraph& graph, PlayableHandle handle)
{
    const Playable* playable = static_cast<const Playable*>(handle.GetTarget());
    return playable != nullptr && &playable->GetGraph() == &graph;
}

uint32_t GetPlayableGraphCount()
{
    Mutex::AutoLock lock(PlayableGraphCpp::s_LiveGraphsLock);
    return static_cast<uint32_t>(PlayableGraphCpp::LiveGraphs().size());
}

void DestroyAllPlayableGraphs()
{
    dynamic_array<PlayableGraph*>& graphs = PlayableGraphCpp::LiveGraphs();
    // Queued commands name graphs that are about to go, so they are dropped rather than run.
    if (DirectorManager* manager = GetDirectorManagerIfExists())
        manager->DropQueuedCommands();
    // The newest listed graph goes first. The loop ends because DestroyPlayableGraph takes the
    // graph off the list through Forget.
    while (!graphs.empty())
        DestroyPlayableGraph(graphs.back()->GetHandle());
    graphs.shrink_to_fit();
    DestroyDirectorManager();
    // Tearing a graph down hands its handle node back to the pool, so the pool has to outlive the
    // graphs.
    FreeHandleNodePool();
    FreeConnectionBlockPool();
}
