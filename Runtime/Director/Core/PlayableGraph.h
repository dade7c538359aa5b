#pragma once
// A set of playables that is evaluated together, and the graph handles outside code holds. The
// graph owns its playables: it creates them, destroys them in two steps (marked and disconnected
// at once, deleted at the next flush, so a playable being visited is never freed under the
// visitor) and deletes the rest when it is destroyed itself.
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Director/Core/HandleNode.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Playable;
class PlayableOutput;
class ScriptPlayableOutput;

// Clocks a graph may follow.
constexpr int32_t kDirectorUpdateDSPClock = 0;
constexpr int32_t kDirectorUpdateGameTime = 1;
constexpr int32_t kDirectorUpdateUnscaledGameTime = 2;
constexpr int32_t kDirectorUpdateManual = 3;

constexpr int32_t kDirectorPhaseUpdate = 2;

// Graph state bits.
constexpr uint8_t kGraphPlaying = 0x01;
constexpr uint8_t kGraphThreadSafe = 0x04;
constexpr uint8_t kGraphStageCallbacksStale = 0x08;
constexpr uint8_t kGraphChanged = 0x10;
constexpr uint8_t kGraphCheckCycles = 0x20;
constexpr uint8_t kGraphHasCycle = 0x40;
constexpr uint8_t kGraphNotificationsWaiting = 0x80;

class PlayableGraph
{
public:
    explicit PlayableGraph(const char* name);
    ~PlayableGraph();
    PlayableGraph(const PlayableGraph&) = delete;
    PlayableGraph& operator=(const PlayableGraph&) = delete;

    PlayableGraphHandle GetHandle();
    const core::string& GetName() const { return m_Name; }

    // A playable of the kind, linked at the end of the graph's playables.
    Playable* CreatePlayable(int32_t kind);
    // A playable of a native playable type, made under kMemDirector for this graph; the graph owns it
    // from here on.
    Playable* AddPlayable(Playable* playable);
    uint32_t GetPlayableCount() const { return m_PlayableCount; }
    // Disconnects the playable and marks it for the next flush; a dead handle does nothing.
    void DestroyPlayable(PlayableHandle handle);
    // The playable and, depth first, every input feeding it.
    void DestroySubgraph(PlayableHandle handle);
    // Outputs drop sources that died, then the marked playables are deleted.
    void FlushDestroyedPlayables();
    // Source (or none) at its output port into the destination's input; false, changing nothing,
    // when either side refuses.
    bool Connect(Playable* source, int32_t sourcePort, Playable* destination, int32_t destinationPort);

    // Outputs carry no name; the one given is for the caller's messages only.
    ScriptPlayableOutput* CreateScriptOutput(const char* name);
    // An output of a native output kind, made under kMemDirector for this graph; the graph owns it
    // from here on.
    PlayableOutput* AddOutput(PlayableOutput* output);
    uint32_t GetOutputCount() const { return static_cast<uint32_t>(m_Outputs.size()); }
    PlayableOutput* GetOutput(uint32_t index) const { return m_Outputs[index]; }
    uint32_t GetPendingDestructionCount() const { return static_cast<uint32_t>(m_PendingDestructions.size()); }

    // Every connection change, creation, destruction and source change.
    void MarkChanged() { m_Flags |= kGraphStageCallbacksStale | kGraphChanged | kGraphCheckCycles; }
    // An evaluation met connections changed before it began: the cycle check before the walk has
    // seen them already.
    void MarkChangedByEvaluation() { m_Flags |= kGraphStageCallbacksStale | kGraphChanged; }
    // An output queued notifications: the graph enlists once for the next delivery.
    void MarkNotificationsWaiting();
    // Every output's receivers hear the queued notifications; the flag clears.
    void DeliverNotifications();
    uint8_t GetFlags() const { return m_Flags; }
    void ClearFlags(uint8_t flags) { m_Flags = static_cast<uint8_t>(m_Flags & ~flags); }

    // Both post their command to the director manager (a manual graph's Play posts none).
    void Play();
    void Stop();
    bool IsPlaying() const { return (m_Flags & kGraphPlaying) != 0; }
    // The playing flag, but false while the application is paused and the game runs.
    bool GraphIsPlaying() const;
    bool IsThreadSafe() const { return (m_Flags & kGraphThreadSafe) != 0; }
    // Takes the graph off the job workers (a playing graph's lists are rebuilt).
    void ClearThreadSafe();
    // A playing graph checks at the next phase boundary whether it may go back to the workers.
    void RecheckThreadSafety();
    // Sets or clears the flag from the playables (the manager's RecheckThreadSafety command); true
    // when it changed.
    bool UpdateThreadSafety();
    void SetThreadSafeFlag(bool on) { m_Flags = on ? (m_Flags | kGraphThreadSafe) : (m_Flags & ~kGraphThreadSafe); }
    // Manual mode stops the graph: nothing but explicit evaluation drives it.
    void SetTimeUpdateMode(int32_t mode);
    int32_t GetTimeUpdateMode() const { return m_TimeUpdateMode; }
    // Only while stopped; a playing graph keeps its player-loop step.
    void SetUpdatePhase(int32_t phase);
    int32_t GetUpdatePhase() const { return m_UpdatePhase; }

    // The object that made the graph (a director sets its own script object), held strongly until it
    // is replaced or the graph is destroyed; null clears it.
    void SetOwnerObject(ScriptingObjectPtr owner);
    ScriptingObjectPtr GetOwnerObject() const { return m_OwnerObject.Resolve(); }
    // Let go when the graph is destroyed, before its teardown runs.
    void ReleaseOwnerObject() { m_OwnerObject.Release(); }

    // Destroys every playable and deletes them; the graph's handle dies (its node is pooled).
    void Teardown();

    // The evaluation's state: the frame index the manager advances, the last delta, the guard
    // against evaluating the graph from inside its own evaluation.
    uint64_t GetFrameIndex() const { return m_FrameIndex; }
    void AdvanceFrameIndex() { ++m_FrameIndex; }
    double GetLastDelta() const { return m_LastDelta; }
    void SetLastDelta(double delta) { m_LastDelta = delta; }
    bool IsEvaluating() const { return m_Evaluating; }
    void SetEvaluating(bool evaluating) { m_Evaluating = evaluating; }
    // The manual evaluation with the manager's normal clock values.
    void Evaluate(double delta);
    // After a change: a playable reached twice on one path from an output is a cycle (warned once);
    // true while the graph has one.
    bool CheckCycles();
    bool HasCycle() const { return (m_Flags & kGraphHasCycle) != 0; }
    // The cycle found runs through a playable that passes one input through.
    bool HasPassThroughCycle() const { return HasCycle() && m_PassThroughCycle; }
    const dynamic_array<Playable*>& GetPlayables() const { return m_Playables; }

private:
    core::string m_Name;
    HandleNode* m_HandleNode = nullptr;
    int32_t m_TimeUpdateMode = kDirectorUpdateDSPClock;
    // The evaluation's frame index (advanced by the director manager) and its last delta in seconds.
    uint64_t m_FrameIndex = 0xdeadbeef;
    int32_t m_UpdatePhase = kDirectorPhaseUpdate;
    uint32_t m_PlayableCount = 0;
    double m_LastDelta = 0.0;
    bool m_Evaluating = false;
    bool m_PassThroughCycle = false;
    dynamic_array<Playable*> m_Playables; // creation order
    dynamic_array<PlayableHandle> m_PendingDestructions;
    dynamic_array<PlayableOutput*> m_Outputs; // creation order
    ScriptingGCHandle m_OwnerObject;
    uint8_t m_Flags = kGraphThreadSafe | kGraphChanged;
};

// The graphs outside code creates and names by handle.
PlayableGraphHandle CreatePlayableGraph(const char* name);
// Kills every handle of the graph and tears it down at once (a dead handle does nothing); the
// director manager's DestroyGraph defers the teardown to its command queue.
void DestroyPlayableGraph(PlayableGraphHandle handle);
// Null for a dead or null handle.
PlayableGraph* ResolvePlayableGraph(PlayableGraphHandle handle);
// Null for a dead or null handle, and for a playable waiting for destruction.
Playable* ResolvePlayable(PlayableHandle handle);
PlayableOutput* ResolvePlayableOutput(PlayableOutputHandle handle);
uint32_t GetPlayableGraphCount();

// What the script API checks before it touches a node: a live handle passes; the null handle and
// a dead one fail differently (the script side raises a different exception for each).
enum class DirectorHandleCheck
{
    kPasses,
    kNull,
    kInvalid,
};
DirectorHandleCheck CheckPlayableGraphHandle(PlayableGraphHandle handle);
DirectorHandleCheck CheckPlayableOutputHandle(PlayableOutputHandle handle);
// With nullAllowed the null handle passes (an absent source or input).
DirectorHandleCheck CheckPlayableHandle(PlayableHandle handle, bool nullAllowed);
// Whether a live playable handle names a playable of the graph.
bool IsPlayableInGraph(const PlayableGraph& graph, PlayableHandle handle);
// Shutdown: every graph still alive, then the pooled handle nodes and connection blocks.
void DestroyAllPlayableGraphs();
