/*
 * Walks a graph from each output's source down through the inputs, handing weight, speed, delay
 * and play state from parent to child. EvaluateGraph runs the prepare pass, which counts down
 * delays, advances time and sends state callbacks, once per playable and frame index.
 * ProcessScriptOutputs runs the process pass, which visits along every route. Both use
 * TraverseWith and hold the graph's evaluating flag, so nested evaluation is refused.
 * EvaluateGraphManually runs the prepare pass, then the outputs' stage callbacks, then
 * notifications and the flush of destroyed playables.
 */
#include "Runtime/Director/Core/PlayableGraphEvaluation.h"

#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Director/Core/ScriptPlayableCallbacks.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

// A delay wins over the playable's own state, and a parent neither paused nor playing makes
// everything below it delayed. Under a paused parent the stored state is not consulted: without a
// delay the playable is paused even if stored as playing. Under a playing parent, stored playing
// gives delayed with a delay of 0.5 and playing with a delay of 0.
int32_t CombinePlayState(int32_t parentState, const Playable& playable)
{
    const bool delayed = playable.GetDelay() > 0.0;
    switch (parentState)
    {
        case kPlaybackPaused: return delayed ? kPlaybackDelayed : kPlaybackPaused;
        case kPlaybackPlaying:
            if (delayed)
                return kPlaybackDelayed;
            return playable.GetStoredPlayState() != kPlaybackPaused ? kPlaybackPlaying : kPlaybackPaused;
        default: return kPlaybackDelayed;
    }
}

namespace PlayableGraphEvaluationCpp
{
// The walk with its visit known at compile time, so a pass's visit (made at every playable of every
// graph each frame) is inlined into the walk rather than called through a pointer.
template <typename Visit>
void TraverseWith(Visit visit, PlayableVisitor& visitor, PlayableVisitContext& context)
{
    PlayableFrameInfo& frame = *context.m_Frame;
    Playable& playable = *context.m_Playable;
    // The root has no parent to inherit from, so its frame values are set here; for other
    // playables the loop below sets them before each descent. The incoming m_EffectivePlayState
    // serves as the parent's state and is read before it is overwritten.
    if (context.m_Parent == nullptr)
    {
        frame.m_EffectiveWeight = frame.m_LocalWeight = context.m_Weight;
        frame.m_ParentDelay = 0.0;
        frame.m_ParentSpeed = 1.0f;
        frame.m_EffectivePlayState = CombinePlayState(frame.m_EffectivePlayState, playable);
        frame.m_EffectiveSpeed = static_cast<float>(playable.GetSpeed());
        visitor.m_AllThreadSafe = true;
    }
    // The stored index only: a worker never looks script classes up.
    const uint16_t index = playable.GetStoredCallbackIndex();
    const bool scripted = index != kCallbackIndexNotLookedUp && index != kCallbackIndexNone;
    // During a walk this only goes from true to false, so on a worker the first unsuitable
    // playable also stops the visits after it, in other branches too. Off the workers the walk
    // goes on and the flag just records the fact.
    visitor.m_AllThreadSafe = visitor.m_AllThreadSafe && playable.HasFlag(kPlayableThreadSafe) && !scripted;
    if (!visitor.m_AllThreadSafe && frame.m_OnWorker != 0)
        return;
    const bool passThrough = playable.HasFlag(kPlayableTraverseMatchingInput);
    // A pass-through playable is followed even when the visit declines it: reached again by
    // another port, it must still lead to that port's input. For other playables a declined visit
    // ends the branch.
    if (!visit(context) && !passThrough)
        return;

    // Copied after the visit, which may change the state, and before the loop. The whole walk
    // shares one frame and each child overwrites these fields, so reading them there for a second
    // input would pick up values from the first.
    const int32_t state = frame.m_EffectivePlayState;
    const float speed = frame.m_EffectiveSpeed;
    const float weight = frame.m_EffectiveWeight;
    const double delay = frame.m_ParentDelay + playable.GetDelay() * speed;
    const int32_t count = playable.GetInputCount();
    int32_t first = 0;
    int32_t last = count;
    if (passThrough)
    {
        first = context.m_EntryPort >= 0 && context.m_EntryPort < count ? context.m_EntryPort : 0;
        last = first + 1;
        if (first >= count || playable.GetInput(first).m_Source == nullptr)
            return;
    }
    // The count is read again each round and the input is copied, since callbacks run below a
    // child can change this playable's connections.
    for (int32_t i = first; i < last && i < playable.GetInputCount(); ++i)
    {
        const PlayableInput input = playable.GetInput(i);
        if (input.m_Source == nullptr || input.m_Source->IsDestroyed())
            continue;
        // The child inherits the delta as the visit left it, which may be zero or only the part of
        // the frame after a delay ended.
        PlayableVisitContext child = context;
        child.m_Playable = input.m_Source;
        child.m_Parent = &playable;
        child.m_Weight = input.m_Weight;
        child.m_EntryPort = input.m_SourcePort;
        child.m_Changed = false;
        // Weights and speeds multiply along the route: an input weight of 0.5 under an effective
        // weight of 0.8 gives 0.4, while m_LocalWeight stays 0.5.
        frame.m_EffectiveWeight = input.m_Weight * weight;
        frame.m_LocalWeight = input.m_Weight;
        frame.m_ParentDelay = delay;
        frame.m_ParentPlayState = state;
        frame.m_ParentSpeed = speed;
        frame.m_EffectivePlayState = CombinePlayState(state, *input.m_Source);
        frame.m_EffectiveSpeed = static_cast<float>(input.m_Source->GetSpeed() * static_cast<double>(speed));
        TraverseWith(visit, visitor, child);
        // A change anywhere below thus reaches the root's context, where EvaluateGraph reads it.
        context.m_Changed = context.m_Changed || child.m_Changed;
    }
}
} // namespace PlayableGraphEvaluationCpp

void Traverse(PlayableVisitor& visitor, PlayableVisitContext& context)
{
    PlayableGraphEvaluationCpp::TraverseWith(visitor.m_Visit, visitor, context);
}

namespace PlayableGraphEvaluationCpp
{
void NotifyPlayStateChange(Playable& playable, const PlayableVisitContext& context);

// Most visits of a regular frame find the states already notified: those return without the call.
inline void NotifyPlayState(Playable& playable, const PlayableVisitContext& context)
{
    const PlayableFrameInfo& frame = *context.m_Frame;
    const int32_t state = frame.m_EffectivePlayState;
    // Other kinds of pass go on even with unchanged states, because graph start and stop have
    // callbacks of their own.
    if (frame.m_Kind == EvaluationKind::kRegular && state == playable.GetLastNotifiedState() &&
        state == playable.GetLastNotifiedEffectiveState())
        return;
    NotifyPlayStateChange(playable, context);
}

void NotifyPlayStateChange(Playable& playable, const PlayableVisitContext& context)
{
    const PlayableFrameInfo& frame = *context.m_Frame;
    if (frame.m_Kind == EvaluationKind::kGraphStart || frame.m_Kind == EvaluationKind::kManualEvaluate)
    {
        // OnGraphStart goes out before any play state callback. A manual evaluation counts as a
        // start, so a graph that was never played delivers it too.
        if (!playable.HasFlag(kPlayableGraphStartDelivered))
        {
            playable.SetFlag(kPlayableGraphStartDelivered, true);
            CallPlayableCallback(playable, PlayableCallback::kOnGraphStart);
        }
        playable.SetFlag(kPlayableGraphStartDelivered, true);
        // With the stop mark cleared, the next kGraphStop pass can deliver OnGraphStop.
        playable.SetFlag(kPlayableGraphStopDelivered | kPlayableDone, false);
    }
    const int32_t state = frame.m_EffectivePlayState;
    const bool ending = frame.m_Kind == EvaluationKind::kGraphStop || frame.m_Kind == EvaluationKind::kGraphDestroy;
    // A stopping or destroyed graph pauses its playables whatever their computed state. A playing
    // one is then recorded as playing and paused; the next running pass finds playing and playing,
    // which differs, so the play callback goes out again. Comparing the first value alone would
    // miss that.
    const int32_t effective = ending ? kPlaybackPaused : state;
    if (state != playable.GetLastNotifiedState() || effective != playable.GetLastNotifiedEffectiveState())
    {
        playable.SetLastNotifiedStates(state, effective);
        playable.OnPlayStateChanged(effective);
        const PlayableCallback which = effective == kPlaybackPaused    ? PlayableCallback::kOnBehaviourPause
                                       : effective == kPlaybackPlaying ? PlayableCallback::kOnBehaviourPlay
                                                                       : PlayableCallback::kOnBehaviourDelay;
        CallPlayableCallback(playable, which, MakeScriptFrameInfo(playable, frame, context.m_Delta));
    }
    // Sent after the pause above, and only if a start was delivered. A kGraphDestroy pass sends
    // the pause but no OnGraphStop.
    if (frame.m_Kind == EvaluationKind::kGraphStop && playable.HasFlag(kPlayableGraphStartDelivered) &&
        !playable.HasFlag(kPlayableGraphStopDelivered))
    {
        playable.SetFlag(kPlayableGraphStopDelivered, true);
        CallPlayableCallback(playable, PlayableCallback::kOnGraphStop);
    }
}

// Inlined into the walk: it runs at every playable of every graph each frame.
[[gnu::always_inline]] inline bool EvaluationVisit(PlayableVisitContext& context)
{
    PlayableFrameInfo& frame = *context.m_Frame;
    Playable& playable = *context.m_Playable;
    // A playable that feeds several others is advanced by the first route to reach it, so its time
    // does not run twice in a frame. This also ends the walk in a cycle without pass-through
    // playables.
    if (frame.m_FrameIndex == playable.GetLastFrameIndex())
        return false;
    playable.SetLastFrameIndex(frame.m_FrameIndex);
    // These passes only notify; delays and time stay as they are.
    if (frame.m_Kind == EvaluationKind::kGraphStart || frame.m_Kind == EvaluationKind::kGraphStop ||
        frame.m_Kind == EvaluationKind::kGraphDestroy)
    {
        NotifyPlayState(playable, context);
        return true;
    }
    // The delay runs only under a playing parent, at the parent's speed. With parent speed 2 and
    // delta 0.25, a delay of 0.75 drops to 0.25 and the delta becomes 0. A delay of 0.25 leaves
    // -0.25, so the playable starts and keeps a delta of 0.25 / 2 = 0.125, the part of the frame
    // after its start.
    if (frame.m_ParentPlayState == kPlaybackPlaying && playable.GetDelay() > 0.0)
    {
        const double remaining = playable.GetDelay() - context.m_Delta * frame.m_ParentSpeed;
        if (remaining > 0.0)
        {
            playable.SetDelay(remaining);
            context.m_Delta = 0.0;
        }
        else
        {
            playable.StartAfterDelay();
            context.m_Delta = frame.m_ParentSpeed != 0.0f ? -remaining / frame.m_ParentSpeed : 0.0;
        }
        // CombinePlayState gave delayed while the delay was pending; once it is used up, the
        // parent's state applies, which is playing in this branch.
        if (playable.GetDelay() <= 0.0)
            frame.m_EffectivePlayState = frame.m_ParentPlayState;
    }
    if (frame.m_ParentPlayState == kPlaybackDelayed || playable.GetDelay() > 0.0)
    {
        NotifyPlayState(playable, context);
        // Data can be prepared ahead of the start: with a look-ahead of 0.5, a remaining delay of
        // 0.4 gets the callback and 0.6 does not.
        if (playable.GetDelay() <= playable.GetPrepareDataLookAhead())
            CallPlayableCallback(playable, PlayableCallback::kPrepareData,
                                 MakeScriptFrameInfo(playable, frame, context.m_Delta));
    }
    else if (frame.m_EffectivePlayState == kPlaybackPlaying)
    {
        // Time moves first, so the notification and PrepareFrame both see this frame's time. The
        // effective speed already includes the parents' speeds: delta 0.1 at effective speed 3
        // advances 0.3.
        playable.AdvanceTime(context.m_Delta * frame.m_EffectiveSpeed);
        NotifyPlayState(playable, context);
        playable.PrepareFrame(context);
    }
    else
        NotifyPlayState(playable, context);
    // Read last, so that a connection change made by this playable's own callbacks is reported in
    // the same frame.
    if (playable.HasFlag(kPlayableConnectionsChanged))
    {
        context.m_Changed = true;
        playable.SetFlag(kPlayableConnectionsChanged, false);
    }
    return true;
}

// The walk from an output's source, entered through the output's source port (as the process pass and
// the cycle check enter it), with the whole delta and weight 1.
template <typename Visit>
PlayableVisitContext TraverseFromOutput(Visit visit, PlayableVisitor& visitor, PlayableFrameInfo& frame,
                                        Playable& source, const PlayableOutput& output)
{
    PlayableVisitContext context;
    context.m_Frame = &frame;
    context.m_Playable = &source;
    context.m_Delta = frame.m_Delta;
    context.m_Weight = 1.0f;
    context.m_EntryPort = output.GetSourceOutputPort();
    TraverseWith(visit, visitor, context);
    return context;
}

// The graph's evaluating flag for the length of a scope.
class EvaluatingScope
{
public:
    explicit EvaluatingScope(PlayableGraph& graph) : m_Graph(graph) { m_Graph.SetEvaluating(true); }
    // Runs on every way out, early returns included. It sets false rather than the earlier value,
    // so a scope must not be opened on a graph already evaluating; both users test IsEvaluating
    // first.
    ~EvaluatingScope() { m_Graph.SetEvaluating(false); }
    EvaluatingScope(const EvaluatingScope&) = delete;
    EvaluatingScope& operator=(const EvaluatingScope&) = delete;

private:
    PlayableGraph& m_Graph;
};
} // namespace PlayableGraphEvaluationCpp

void EvaluateGraph(PlayableGraph& graph, EvaluationKind kind, uint64_t audioPosition, uint32_t sampleRate,
                   bool onWorker, double delta)
{
    using namespace PlayableGraphEvaluationCpp;
    QUARN_FAIL_RETURN_VOID_IF(graph.IsEvaluating(), kRecursiveGraphEvaluationMessage);
    EvaluatingScope scope(graph);
    PlayableFrameInfo root;
    root.m_FrameIndex = graph.GetFrameIndex();
    root.m_Delta = delta;
    root.m_AudioPosition = audioPosition;
    root.m_SampleRate = sampleRate;
    root.m_Kind = kind;
    root.m_OnWorker = onWorker ? 1 : 0;
    graph.SetLastDelta(delta);
    if (graph.GetOutputCount() == 0)
        WarningString("PlayableGraph being evaluated with no outputs. Playables will not be updated");
    // A cycle through pass-through playables would walk for ever (the visit mark does not stop
    // them): such a graph is not walked until the cycle is gone.
    if (graph.CheckCycles() && graph.HasPassThroughCycle())
        return;
    for (uint32_t i = 0; i < graph.GetOutputCount(); ++i)
    {
        PlayableOutput* output = graph.GetOutput(i);
        output->PrepareOutputFrame(root);
        Playable* source = output->GetValidSource();
        if (source == nullptr)
            continue;
        // Each output walks with its own copy, since the traversal overwrites the frame as it
        // descends.
        PlayableFrameInfo frame = root;
        frame.m_Output = output;
        // The visitor carries the visit as a pointer for Traverse, while this walk gets it as a
        // lambda that can be inlined.
        PlayableVisitor visitor{&EvaluationVisit, true};
        const PlayableVisitContext context = TraverseFromOutput(
            [](PlayableVisitContext& visited) { return EvaluationVisit(visited); }, visitor, frame, *source, *output);
        if (!visitor.m_AllThreadSafe && onWorker)
            graph.ClearThreadSafe();
        if (context.m_Changed)
        {
            output->MarkSourceChanged();
            graph.MarkChangedByEvaluation();
        }
    }
}

void EvaluateGraphManually(PlayableGraph& graph, uint64_t audioPosition, uint32_t sampleRate, double delta)
{
    // Tested here as well as in EvaluateGraph, so that a refused nested call leaves the frame
    // index alone.
    QUARN_FAIL_RETURN_VOID_IF(graph.IsEvaluating(), kRecursiveGraphEvaluationMessage);
    // A new index makes the playables count as unvisited, and the advance at the end keeps the
    // next pass from meeting this one's marks: entered at 10, the graph is evaluated as 11 and
    // left at 12.
    graph.AdvanceFrameIndex();
    EvaluateGraph(graph, EvaluationKind::kManualEvaluate, audioPosition, sampleRate, false, delta);
    // Asked again because callbacks of the pass may have rewired the graph. A cycle of either sort
    // skips the finishing and the stage callbacks, while notifications and the flush still run.
    if (!graph.CheckCycles())
    {
        for (uint32_t i = 0; i < graph.GetOutputCount(); ++i)
            graph.GetOutput(i)->FinishEvaluation();
        graph.ClearFlags(kGraphStageCallbacksStale);
        // Each distinct callback of a phase once, with this graph's outputs that asked for it.
        struct Entry
        {
            PlayableOutputStageCallback m_Callback;
            DirectorPhase m_Phase;
            dynamic_array<PlayableOutput*> m_Outputs{kMemTempAlloc};
        };
        dynamic_array<Entry> entries(kMemTempAlloc);
        dynamic_array<PlayableStageCallbackRequest> requests(kMemTempAlloc);
        for (uint32_t i = 0; i < graph.GetOutputCount(); ++i)
        {
            PlayableOutput* output = graph.GetOutput(i);
            requests.clear();
            output->AddStageCallbacks(requests);
            for (const PlayableStageCallbackRequest& request : requests)
            {
                // Callback and phase together are the key: two outputs asking for one callback in
                // one phase share a single call, while one callback in two phases is called twice.
                auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
                    return entry.m_Callback == request.m_Callback && entry.m_Phase == request.m_Phase;
                });
                Entry& entry = found != entries.end() ? *found : entries.emplace_back();
                entry.m_Callback = request.m_Callback;
                entry.m_Phase = request.m_Phase;
                entry.m_Outputs.push_back(output);
            }
        }
        // Phases run in ascending order and, within one, callbacks run in the order they were
        // first requested.
        for (int32_t phase = 0; phase < kDirectorPhaseCount; ++phase)
        {
            for (const Entry& entry : entries)
            {
                if (static_cast<int32_t>(entry.m_Phase) == phase)
                    entry.m_Callback(entry.m_Outputs.data(), entry.m_Outputs.size());
            }
        }
    }
    graph.DeliverNotifications();
    // Freed only now, because the callbacks and notifications above may still reach playables
    // destroyed during this evaluation.
    graph.FlushDestroyedPlayables();
    graph.AdvanceFrameIndex();
}

// There is no frame index test, so a playable reached by two routes is processed for each, with
// that route's weight and entry port, and before its inputs. Returning false ends the branch,
// except that TraverseWith still follows a pass-through playable.
bool ProcessPlayingPlayableVisitor(PlayableVisitContext& context)
{
    const PlayableFrameInfo& frame = *context.m_Frame;
    Playable& playable = *context.m_Playable;
    if (frame.m_ParentDelay > 0.0 || playable.GetPlayState() != kPlaybackPlaying)
        return false;
    playable.ProcessFrame(context.m_EntryPort, frame, frame.m_PlayerData);
    return true;
}

void ProcessScriptOutputs(PlayableOutput* const* outputs, size_t count)
{
    using namespace PlayableGraphEvaluationCpp;
    for (size_t i = 0; i < count; ++i)
    {
        PlayableOutput* output = outputs[i];
        Playable* source = output->GetValidSource();
        if (source == nullptr)
            continue;
        PlayableGraph& graph = output->GetGraph();
        // The outputs may belong to different graphs, so a graph that is already evaluating skips
        // its own output and the loop goes on.
        if (graph.IsEvaluating())
        {
            ErrorString(kRecursiveGraphEvaluationMessage);
            continue;
        }
        EvaluatingScope scope(graph);
        PlayableFrameInfo frame;
        // Index and delta are those of the last prepare pass: the source's visit mark and the
        // delta EvaluateGraph stored in the graph.
        frame.m_FrameIndex = source->GetLastFrameIndex();
        frame.m_Delta = graph.GetLastDelta();
        frame.m_PlayerData = output->GetUserData();
        frame.m_Output = output;
        PlayableVisitor visitor{&ProcessPlayingPlayableVisitor, true};
        TraverseFromOutput([](PlayableVisitContext& visited) { return ProcessPlayingPlayableVisitor(visited); },
                           visitor, frame, *source, *output);
    }
}
