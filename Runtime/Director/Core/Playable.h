#pragma once
// One node of a playable graph: a local clock (time, previous time, speed, duration, wrap mode),
// a play state, weighted input connections and one output port. Created, connected and destroyed
// only through its PlayableGraph; outside code names it by PlayableHandle. Native subclasses
// override the virtual operations.
//
// Threads: main thread (a thread-safe graph's clocks may advance on one worker at a time).
#include "Runtime/Director/Core/ConnectionBlock.h"
#include "Runtime/Director/Core/HandleNode.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"

#include <cstdint>

class IAnimatedPropertyEvaluator;
class Object;
class Playable;
class PlayableGraph;
struct PlayableFrameInfo;
struct PlayableVisitContext;

// Output kinds a playable may feed.
constexpr int32_t kPlayableKindAnimation = 0;
constexpr int32_t kPlayableKindAudio = 1;
constexpr int32_t kPlayableKindTexture = 2;
constexpr int32_t kPlayableKindAny = 3; // script playables

// Time wrap modes.
constexpr int32_t kDirectorWrapHold = 0;
constexpr int32_t kDirectorWrapLoop = 1;
constexpr int32_t kDirectorWrapNone = 2;

// Reported play states.
constexpr int32_t kPlaybackPaused = 0;
constexpr int32_t kPlaybackPlaying = 1;
constexpr int32_t kPlaybackDelayed = 2;

// State bits.
constexpr uint32_t kPlayableThreadSafe = 0x001;
constexpr uint32_t kPlayableDestroyed = 0x002;
constexpr uint32_t kPlayableTimeWasSet = 0x004;
constexpr uint32_t kPlayablePropagateSetTime = 0x008;
constexpr uint32_t kPlayableGraphStartDelivered = 0x010;
constexpr uint32_t kPlayableGraphStopDelivered = 0x020;
constexpr uint32_t kPlayableDone = 0x040;
constexpr uint32_t kPlayableTimeAdvanced = 0x080;
constexpr uint32_t kPlayableConnectionsChanged = 0x100;
constexpr uint32_t kPlayableWrapped = 0x200;
constexpr uint32_t kPlayableHeldAtEnd = 0x400;
constexpr uint32_t kPlayableTraverseMatchingInput = 0x800;

// Restriction bits that native subclasses set.
constexpr uint32_t kPlayableCannotChangeInputs = 1;
constexpr uint32_t kPlayableCannotSetWeights = 2;
constexpr uint32_t kPlayableInnerPart = 4; // part of a native playable's own subgraph

class Playable
{
public:
    Playable(PlayableGraph& graph, int32_t kind);
    virtual ~Playable();
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    virtual void SetInputCount(int32_t count);
    virtual void SetInputWeight(int32_t index, float weight);
    virtual void SetTime(double time);
    // Before destruction: the handle dies, the script side is let go.
    virtual void DestroyCleanup();
    virtual void AdvanceTime(double deltaTime);
    virtual bool ConnectInput(Playable* source, int32_t index, int32_t sourcePort);
    virtual void DisconnectOutput(int32_t port);
    // The evaluation's pre-order work for a playing playable: the script "PrepareFrame".
    virtual void PrepareFrame(const PlayableVisitContext& context);
    // The script outputs' process pass: the script "ProcessFrame" with the output's user data.
    virtual void ProcessFrame(int32_t port, const PlayableFrameInfo& frame, ScriptingObjectPtr playerData);
    // The effective play state an evaluation saw changed.
    virtual void OnPlayStateChanged(int32_t effectiveState) { static_cast<void>(effectiveState); }
    // The application paused or resumed while the graph plays.
    virtual void OnPauseChanged(bool paused) { static_cast<void>(paused); }
    // The animation clip this playable plays; none here.
    virtual Object* GetReferencedMotion() const { return nullptr; }

    // Both halves of a connection; a failed input side frees the output side again.
    static bool Connect(Playable* source, int32_t sourcePort, Playable* destination, int32_t destinationPort);
    bool ConnectOutput(Playable* destination, int32_t port);
    void DisconnectInput(int32_t index);
    void DisconnectAllInputs();
    void DisconnectAllOutputs();

    PlayableHandle GetHandle();
    PlayableGraph& GetGraph() const { return m_Graph; }
    int32_t GetKind() const { return m_Kind; }

    void Play() { m_PlayState = kPlaybackPlaying; m_Delay = 0.0; }
    void Pause() { m_PlayState = kPlaybackPaused; m_Delay = 0.0; }
    int32_t GetPlayState() const { return m_Delay > 0.0 ? kPlaybackDelayed : m_PlayState; }
    // A start held back by this many seconds; Play and Pause clear it.
    void SetDelay(double delay) { m_Delay = delay; }
    double GetDelay() const { return m_Delay; }
    void SetSpeed(double speed) { m_Speed = speed; }
    double GetSpeed() const { return m_Speed; }
    double GetTime() const { return m_Time; }
    double GetPreviousTime() const { return m_PreviousTime; }
    bool IsDone() const { return HasFlag(kPlayableDone); }
    void SetDuration(double duration) { m_Duration = duration; }
    double GetDuration() const { return m_Duration; }
    void SetPropagateSetTime(bool propagate) { SetFlag(kPlayablePropagateSetTime, propagate); }
    void SetTraversalMode(int32_t mode) { SetFlag(kPlayableTraverseMatchingInput, (mode & 1) != 0); }
    int32_t GetTimeWrapMode() const { return m_TimeWrapMode; }
    void SetTimeWrapMode(int32_t mode) { m_TimeWrapMode = mode; }

    int32_t GetInputCount() const { return static_cast<int32_t>(Inputs().size()); }
    // -1 for an index out of range. Inline: the mixers and state machines read every input's weight
    // of every graph each frame.
    float GetInputWeightFromIndex(int32_t index) const
    {
        return index >= 0 && index < GetInputCount() ? Inputs()[static_cast<size_t>(index)].m_Weight : -1.0f;
    }
    float GetInputWeight(int32_t index) const { return GetInputWeightFromIndex(index); }
    // The first input fed by source; nothing when it feeds none.
    void SetInputWeightOfSource(const Playable* source, float weight);
    // The null handle for a bad index or an empty input.
    PlayableHandle GetInputHandle(int32_t index) const;
    const PlayableInput& GetInput(int32_t index) const { return Inputs()[static_cast<size_t>(index)]; }
    int32_t IndexOfInput(const Playable* source) const;
    int32_t GetOutputCount() const { return static_cast<int32_t>(Outputs().size()); }
    Playable* GetOutput(int32_t port) const;

    // The script object attached to the playable, held strongly until it is replaced or the playable
    // is destroyed; null for none. A class with callbacks gets "OnPlayableCreate" and takes the graph
    // off the job workers.
    void SetScriptInstance(ScriptingObjectPtr instance);
    ScriptingObjectPtr GetScriptInstance() const { return m_ScriptInstance.Resolve(); }
    // Looks the callbacks up on first use (0 without a script instance).
    uint16_t GetCallbackIndex();
    uint16_t GetStoredCallbackIndex() const { return m_CallbackIndex; }
    // A script class that provides any of the callbacks.
    bool HasScriptCallbacks() const;
    // Replaces the evaluator of the script instance's animated fields: the clip's float curves drive
    // them at the playable's time before each "PrepareFrame". Null, no script instance or no
    // animation module: none.
    void SetAnimatedProperties(Object* clip);
    const IAnimatedPropertyEvaluator* GetAnimatedPropertyEvaluator() const { return m_AnimatedProperties; }
    // May run on a job worker: thread-safe and no script callbacks.
    bool IsEffectivelyThreadSafe() const { return HasFlag(kPlayableThreadSafe) && !HasScriptCallbacks(); }
    // A change of the effective thread safety asks a playing graph to check itself again.
    void SetThreadSafe(bool threadSafe);

    // The evaluation's per-playable state.
    uint64_t GetLastFrameIndex() const { return m_LastFrameIndex; }
    void SetLastFrameIndex(uint64_t index) { m_LastFrameIndex = index; }
    int8_t GetLastNotifiedState() const { return m_LastNotifiedState; }
    int8_t GetLastNotifiedEffectiveState() const { return m_LastNotifiedEffectiveState; }
    void SetLastNotifiedStates(int32_t state, int32_t effective)
    {
        m_LastNotifiedState = static_cast<int8_t>(state);
        m_LastNotifiedEffectiveState = static_cast<int8_t>(effective);
    }
    // Delayed playables within this many seconds of their start get "PrepareData".
    float GetPrepareDataLookAhead() const { return m_PrepareDataLookAhead; }
    void SetPrepareDataLookAhead(float seconds) { m_PrepareDataLookAhead = seconds; }
    // Playing with the delay cleared, as an evaluation starts a delayed playable.
    void StartAfterDelay() { m_PlayState = kPlaybackPlaying; m_Delay = 0.0; }
    int32_t GetStoredPlayState() const { return m_PlayState; }

    uint32_t GetFlags() const { return m_Flags; }
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint32_t flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
    bool IsDestroyed() const { return HasFlag(kPlayableDestroyed); }
    uint32_t GetRestrictions() const { return m_Restrictions; }
    bool CanChangeInputs() const { return (m_Restrictions & kPlayableCannotChangeInputs) == 0; }
    bool CanSetWeights() const { return (m_Restrictions & kPlayableCannotSetWeights) == 0; }

    // The block that holds the connections (its size class grows with the inputs).
    const ConnectionBlock& GetConnections() const { return *m_Connections; }
    // Moves at every change of the inputs (their count, a connection, a weight), for what a caller
    // keeps from them.
    uint32_t GetInputChanges() const { return m_InputChanges; }

protected:
    void SetRestrictions(uint32_t restrictions) { m_Restrictions = restrictions; }
    void MarkConnectionsChanged();

private:
    // No script instance: a native playable's per-frame calls leave at once, without the look-up.
    bool IsNativeOnly() const;
    dynamic_array<PlayableInput>& Inputs() { return m_Connections->m_Inputs; }
    const dynamic_array<PlayableInput>& Inputs() const { return m_Connections->m_Inputs; }
    dynamic_array<Playable*>& Outputs() { return m_Connections->m_Outputs; }
    const dynamic_array<Playable*>& Outputs() const { return m_Connections->m_Outputs; }
    // Room for inputCount inputs, moving to a larger block when they would fill this one.
    void ReleaseAnimatedProperties();
    void ReserveInputs(size_t inputCount) { m_Connections = GrowConnectionBlock(m_Connections, inputCount); }

    PlayableGraph& m_Graph;
    int32_t m_Kind;
    HandleNode* m_HandleNode = nullptr;
    ScriptingGCHandle m_ScriptInstance;
    IAnimatedPropertyEvaluator* m_AnimatedProperties = nullptr;
    ConnectionBlock* m_Connections; // inputs and one output port, never more
    uint32_t m_Flags = kPlayableThreadSafe | kPlayableConnectionsChanged;
    uint32_t m_Restrictions = 0;
    uint32_t m_InputChanges = 0;
    int32_t m_TimeWrapMode = kDirectorWrapNone;
    // The graph evaluation's visit mark: the frame index of the last evaluation that visited this playable.
    uint64_t m_LastFrameIndex = ~0ull;
    double m_Delay = 0.0;
    double m_Time = 0.0;
    double m_PreviousTime = 0.0;
    double m_Duration;
    double m_Speed = 1.0;
    int32_t m_PlayState = kPlaybackPlaying;
    float m_PrepareDataLookAhead = 0.0f;
    int8_t m_LastNotifiedState = -1;
    int8_t m_LastNotifiedEffectiveState = -1;
    uint16_t m_CallbackIndex = 0;
};
