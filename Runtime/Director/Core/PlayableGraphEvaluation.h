#pragma once
// How one playable graph is evaluated: from each output down through the inputs, weights and
// speeds multiply, delays hold back whole subtrees, play states combine with the ancestors', and
// every playable reached advances its clock once per frame index and hears its play-state changes.
// The same walk, with another visitor, runs the script outputs' process pass.
//
// Threads: main thread; a thread-safe graph may be evaluated on one job worker at a time (script
// playables are then never visited and the graph is flagged for the main thread).
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

class Playable;
class PlayableGraph;
class PlayableOutput;

enum class EvaluationKind : int32_t
{
    kRegular = 0,
    kGraphStart = 1,
    kGraphStop = 2,
    kManualEvaluate = 3,
    kGraphDestroy = 4,
};

// One record per output traversal, rewritten at each step of the walk.
struct PlayableFrameInfo
{
    uint64_t m_FrameIndex = 0;
    double m_Delta = 0.0;
    uint64_t m_AudioPosition = 0;
    uint32_t m_SampleRate = 0;
    ScriptingObjectPtr m_PlayerData = nullptr; // the process pass only
    float m_EffectiveWeight = 1.0f;
    float m_LocalWeight = 1.0f;
    double m_ParentDelay = 0.0;
    float m_ParentSpeed = 1.0f;
    int32_t m_ParentPlayState = 1;
    float m_EffectiveSpeed = 1.0f;
    int32_t m_EffectivePlayState = 1;
    EvaluationKind m_Kind = EvaluationKind::kRegular;
    int32_t m_OnWorker = 0;
    PlayableOutput* m_Output = nullptr;
};

// One per visited playable, copied from the parent's.
struct PlayableVisitContext
{
    PlayableFrameInfo* m_Frame = nullptr;
    Playable* m_Playable = nullptr;
    Playable* m_Parent = nullptr;
    int32_t m_EntryPort = 0;
    double m_Delta = 0.0; // what is left after the ancestors' delays
    float m_Weight = 1.0f;
    bool m_Changed = false;
};

struct PlayableVisitor
{
    // False: not visited (the walk stops below unless the playable passes one input through).
    bool (*m_Visit)(PlayableVisitContext& context) = nullptr;
    bool m_AllThreadSafe = true;
};

inline constexpr const char* kRecursiveGraphEvaluationMessage =
    "A PlayableGraph is being directly or indirectly evaluated recursively.";

// Paused (0) under a paused parent, delayed (2) under a delayed one, else the playable's own.
int32_t CombinePlayState(int32_t parentState, const Playable& playable);

void Traverse(PlayableVisitor& visitor, PlayableVisitContext& context);
// One pass over every output of the graph.
void EvaluateGraph(PlayableGraph& graph, EvaluationKind kind, uint64_t audioPosition, uint32_t sampleRate,
                   bool onWorker, double delta);
// The manual evaluation: a pass of its own frame index, then the outputs finished, their stage
// callbacks run, notifications delivered and destroyed playables flushed.
void EvaluateGraphManually(PlayableGraph& graph, uint64_t audioPosition, uint32_t sampleRate, double delta);
// The process pass's visitor: a playing playable outside any delay gets ProcessFrame (entry port, frame,
// the frame's player data) and the walk goes on below it; anything else is not processed.
bool ProcessPlayingPlayableVisitor(PlayableVisitContext& context);
// The script outputs' stage callback: "ProcessFrame" of every playing playable under each output.
void ProcessScriptOutputs(PlayableOutput* const* outputs, size_t count);
