#pragma once
// The owner of every playable graph's scheduling: the playing and stopped lists, a lock-free queue
// of graph commands (play, stop, destroy...) carried out on the main thread at phase boundaries,
// the normal and fixed clocks each graph's delta is taken from, the per-phase evaluation lists
// (thread-safe graphs one job each, then the rest on the main thread) and the outputs' stage
// callbacks. Ten player-loop steps drive it; they are installed when the manager is made.
//
// Threads: main thread, but PostCommand, CreateGraph and DestroyGraph may be called from any thread.
#include "Runtime/Director/Core/HandleNode.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class PlayableGraph;
class PlayableOutput;

enum class DirectorPhase : int32_t
{
    kFixedUpdate = 0,
    kFixedUpdatePostPhysics = 1,
    kUpdate = 2,
    kUpdateAnimationBegin = 3,
    kUpdateAnimationEnd = 4,
    kLateUpdate = 5,
    kRenderImage = 6,
};
inline constexpr int32_t kDirectorPhaseCount = 7;

enum class GraphCommand : int32_t
{
    kPlay = 0,
    kStop = 1,
    kDestroy = 2,
    kRecheckThreadSafety = 3,
    kClearThreadSafe = 4,
    kFlushDestroyedPlayables = 5,
};

struct DirectorClock
{
    float m_ScaledDelta = 0.0f;
    float m_UnscaledDelta = 0.0f;
    float m_AudioDelta = 0.0f;
    uint64_t m_SmoothedAudioPosition = 0;
    double m_SmoothedAudioFraction = 0.0;
    double m_Drift = 0.0;
    uint64_t m_ExpectedAudioPosition = 0;
    double m_ExpectedAudioFraction = 0.0;
    uint32_t m_SampleRate = 0;
    uint32_t m_AudioBufferLength = 0;
    uint64_t m_LastAudioReading = 0;
};

// What a frame gives the clocks: the frame's deltas and the fixed step.
struct DirectorFrameTimes
{
    float m_ScaledDelta = 0.0f;
    float m_UnscaledDelta = 0.0f;
    float m_FixedDelta = 0.0f;
};

// An output kind's per-phase work, given every output of the playing graphs that asked for it.
using PlayableOutputStageCallback = void (*)(PlayableOutput* const* outputs, size_t count);
struct PlayableStageCallbackRequest
{
    PlayableOutputStageCallback m_Callback = nullptr;
    DirectorPhase m_Phase = DirectorPhase::kUpdate;
};

class DirectorManager
{
public:
    DirectorManager();
    ~DirectorManager();
    DirectorManager(const DirectorManager&) = delete;
    DirectorManager& operator=(const DirectorManager&) = delete;

    // A new graph in the stopped list.
    PlayableGraphHandle CreateGraph(const char* name);
    // Every handle dies at once; the teardown (after a destroy pass) waits for the command.
    void DestroyGraph(PlayableGraphHandle handle);
    // Queued for the next phase boundary; a command whose handle died by then is dropped.
    void PostCommand(HandleNode* node, uint32_t version, GraphCommand command);
    void PostCommand(PlayableGraphHandle handle, GraphCommand command) { PostCommand(handle.m_Node, handle.m_Version, command); }
    // Carries out the queued commands in posting order, at most ten batches; a nested call returns.
    void ProcessCommands();

    // The steps' work, callable with the frame's times (the steps read the time manager). SampleTime
    // first refills the connection-block pool when a size class ran empty since the last frame.
    void SampleTime(const DirectorFrameTimes& times);
    void FixedSampleTime(const DirectorFrameTimes& times);
    void RunPhase(DirectorPhase phase);
    void DeferredEvaluate();

    // The application paused or resumed: every playable of a playing graph hears it; a resume
    // zeroes both clocks.
    void SetPaused(bool paused);
    bool IsPaused() const { return m_Paused; }
    // Script classes reloaded or the objects cleaned up: the callback tables go.
    void ClearScriptCache();
    // The next frame's normal deltas are 0 and both clocks restart (time was reset).
    void SkipNextDelta();

    // A graph with queued notifications is delivered to at the deferred step.
    void EnlistNotifications(PlayableGraph& graph);
    // The graph is being deleted: it leaves every list.
    void ForgetGraph(PlayableGraph* graph);

    const DirectorClock& GetClock(bool fixed) const { return fixed ? m_FixedClock : m_NormalClock; }
    uint32_t GetPlayingGraphCount() const { return static_cast<uint32_t>(m_Playing.size()); }
    // The graphs of the phase's job list (thread-safe) and main list, as last rebuilt.
    uint32_t GetJobListCount(DirectorPhase phase) const;
    uint32_t GetMainListCount(DirectorPhase phase) const;
    bool IsInJobList(const PlayableGraph* graph) const;
    // Stage-callback entries of a phase, as last rebuilt.
    uint32_t GetStageCallbackCount(DirectorPhase phase) const;
    // Drops every queued command without running it (shutdown, tests).
    void DropQueuedCommands();

private:
    struct EvaluationEntry
    {
        DirectorClock m_Clock;
        PlayableGraph* m_Graph = nullptr;
    };
    struct StageCallbackEntry
    {
        PlayableOutputStageCallback m_Callback = nullptr;
        dynamic_array<PlayableOutput*> m_Outputs{kMemDirector};
    };

    DirectorClock m_NormalClock;
    DirectorClock m_FixedClock;
    dynamic_array<EvaluationEntry> m_JobLists[kDirectorPhaseCount];
    dynamic_array<EvaluationEntry> m_MainLists[kDirectorPhaseCount];
    dynamic_array<StageCallbackEntry> m_StageCallbacks[kDirectorPhaseCount];
    dynamic_array<PlayableGraph*> m_Playing{kMemDirector};
    // Graphs taken out of m_Playing since start-up.
    uint64_t m_PlayingRemovals = 0;
    dynamic_array<PlayableGraph*> m_Stopped{kMemDirector}; // guarded by m_StoppedLock
    dynamic_array<PlayableGraphHandle> m_Notifications{kMemDirector};
    Mutex m_StoppedLock;
    AtomicStack m_Commands;
    AtomicStack m_FreeCommandNodes;
    bool m_Paused = false;
    bool m_SkipNextDelta = false;
    bool m_ProcessingCommands = false;
    bool m_ListsDirty = true;
    bool m_CallbacksDirty = true;

    void Unlink(PlayableGraph* graph);
    bool RunCommand(PlayableGraph& graph, GraphCommand command);
    void RebuildEvaluationLists();
    void RebuildStageCallbacks();
    void UpdateAudioClock(float unscaledDelta);
    void AdvanceFrameIndices(int32_t firstPhase, int32_t lastPhase);
};

// Made on first use; the steps are installed then.
DirectorManager& GetDirectorManager();
DirectorManager* GetDirectorManagerIfExists();
// Drops the queued commands and frees the manager (shutdown, tests); graphs still alive stay.
void DestroyDirectorManager();

// A step's extra work that modules above the director add (the animation module steps its animators
// at "PreLateUpdate/DirectorUpdateAnimationBegin"), run after the phase's graphs; null removes it.
void SetDirectorPhaseHook(DirectorPhase phase, void (*hook)());
// Whether this frame renders (the player's test); without one the render-image phase always runs.
void SetDirectorRenderFrameQuery(bool (*query)());
